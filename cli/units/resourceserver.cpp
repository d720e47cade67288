#include "core/kit.h"
#include "units/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable servers{"pbx.m_resourceservers", "resourcetypecode"};

constexpr char listHeading[] = "Resource Server Details: \n\n";

constexpr char updateUsage[] =
    "Error-resourceserver command use: resourceserver update 'resource-code' managementip 'management ip-address'\n"
    "or resourceserver update 'resource-code' limits 'limit'\n"
    "or resourceserver update 'resource-code' priority 'value'\n"
    "or resourceserver update 'resource-code' active 'on/off'\n"
    "or resourceserver update 'resource-code' virtualip 'virtual ip-address'\n"
    "or resourceserver update 'resource-code' ipaddress 'ip-address'\n"
    "or resourceserver update 'resource-code' fromtime 'time'\n"
    "or resourceserver update 'resource-code' totime 'time'\n"
    "or resourceserver update 'resource-code' timezone 'time-zone'\n"
    "or resourceserver update 'resource-code' sipport 'enter-port (only numeric)'\n"
    "or resourceserver update 'resource-code' intstartport 'enter-port (only numeric)'\n"
    "or resourceserver update 'resource-code' intstartedport 'enter-port (only numeric)'\n"
    "or resourceserver update 'resource-code' extstartport 'enter-port (only numeric)'\n"
    "or resourceserver update 'resource-code' extstartedport 'enter-port (only numeric)'\n"
    "or resourceserver update 'resource-code' contactnumber 'contactnumber'\n"
    "or resourceserver update 'resource-code' recordingmode 'recordingmode'\n"
    "or resourceserver update 'resource-code' localrecording 'on/off'\n";

constexpr char portUsage[] =
    "Error-resourceserver command use: resourceserver update 'resource-code' sipport 'enter-port (only numeric)'\n"
    "or resourceserver update 'resource-code' intstartport 'enter-port (only numeric)'\n"
    "or resourceserver update 'resource-code' intstartedport 'enter-port (only numeric)'\n"
    "or resourceserver update 'resource-code' extstartport 'enter-port (only numeric)'\n"
    "or resourceserver update 'resource-code' extstartedport 'enter-port (only numeric)'\n";

struct Kind {
    std::string_view word;
    std::string_view stored;
};

constexpr Kind kinds[] = {
    {"fax", "fax"},      {"recording", "rec"}, {"conference", "conf"}, {"acd", "acd"},
    {"voicemail", "vm"}, {"cms", "cms"},       {"siprec", "siprec"},
};

constexpr Check switchWord{
    isOnOrOff,
    "Error-resourceserver command use: resourceserver update 'resource-code' active/localrecording 'on/off'"};
constexpr Check port{isNumeric, portUsage};

constexpr Option options[] = {
    {"managementip", "ipaddress"},
    {"limits", "limits", as::integer},
    {"priority", "priority", as::integer},
    {"active", "active", as::onOff, switchWord},
    {"virtualip", "vertualip"},
    {"ipaddress", "ip"},
    {"fromtime", "fromtime"},
    {"totime", "totime"},
    {"timezone", "timezone"},
    {"sipport", "sipport", port},
    {"intstartport", "internalstartport", port},
    {"intstartedport", "internalstartedport", port},
    {"extstartport", "externalstartport", port},
    {"extstartedport", "externalstartedport", port},
    {"contactnumber", "contactnumber"},
    {"recordingmode", "recordingmode"},
    {"localrecording", "localrecording", as::onOff, switchWord},
};

constexpr Shown timeOfDay = shown::orElse("~");

constexpr Cell cells[] = {
    {"%20s %10s\t |", "Resource Type: ", "resourcetype"},
    {"%23s %15s\t |", "Management Ip: ", "ipaddress"},
    {"%23s %10s\n", "Priority: ", "priority", shown::number},
    {"%20s %10s\t |", "Limits: ", "limits", shown::number},
    {"%23s %15s\t |", "Virtual Ip: ", "vertualip"},
    {"%23s %10s\n", "Time Zone: ", "timezone"},
    {"%20s %10s\t |", "Active: ", "active", shown::onOrOff},
    {"%23s %15s\t |", "Ip: ", "ip"},
    {"%23s %s", "Day-Time: ", "fromtime", timeOfDay},
    {"%s%s\n", "-", "totime", timeOfDay},
    {"%20s %10s\t |", "Sip Port: ", "sipport", shown::number},
    {"%23s %15s\t |", "ContactNumber: ", "contactnumber"},
    {"%23s %10s\n", "Recording Mode: ", "recordingmode", shown::number},
    {"%20s %10s", "Local Recording: ", "localrecording", shown::onOrOff},
};

constexpr Cell recorderCells[] = {
    {"\t |%23s %15s\t |", "InternalStart Port: ", "internalstartport", shown::number},
    {"%23s %10s\n", "InternalStarted Port: ", "internalstartedport", shown::number},
    {"%20s %10s\t |", "ExternalStart Port: ", "externalstartport", shown::number},
    {"%23s %15s", "ExternalStarted Port: ", "externalstartedport", shown::number},
};

std::string resourceCreate(Sql& db, const Kind& kind, const Words& words) {
    const std::string& code = words[3];
    const int limit = toInt(words[5]);
    const CheckLock server(db, servers, code);
    if (const auto holder = servers.get(db, code, "resourcetype")) {
        return fmt::format("resource code already assigned for {} resource type\n", *holder);
    }
    const auto inserted = db.execute(
        "INSERT INTO pbx.m_resourceservers (resourcetype, resourcetypecode, ipaddress, limits, createdby)"
        " VALUES ($1, $2, $3, $4, 'cmd')",
        kind.stored, code, words[4], limit);
    if (inserted == 0) {
        return "Error-at resourceserver create\n";
    }
    return fmt::format("resource type {} created sucessfully with resource code {}\n", kind.stored, code);
}

std::string resourceList(Sql& db) {
    std::vector<std::vector<std::string>> entries;
    for (const Row& row : db.query("SELECT resourcetypecode, resourcetype, active FROM pbx.m_resourceservers")) {
        entries.push_back(
            {row.text("resourcetypecode"), row.text("resourcetype"), shown::onOrOff.textOf(row, "active")});
    }
    constexpr Listing layout{.entry = "%8d- %5s (%7s, %5s)",
                             .perLine = 3,
                             .heading = listHeading,
                             .whenEmpty = "no resourceserver details exists"};
    return listing(layout, entries) + '\n';
}

std::string resourceRead(Sql& db, std::string_view code) {
    const Rows rows = servers.rows(db, code);
    if (rows.empty()) {
        return fmt::format("resource code: {} does not exists\n", code);
    }
    std::string text;
    for (const Row& row : rows) {
        text += report(cells, row);
        if (equalsIgnoreCase(row.text("resourcetype"), "rec")) {
            text += report(recorderCells, row);
        }
    }
    return text + '\n';
}

constexpr SqlText prioritiesOfAKind = "pbx.m_resourceservers.resourcetype";

// Among the servers of the same kind, this one included. The caller holds the server's lock, so that its kind stays.
// The priorities of the kind are then read under the kind's lock, which the caller holds to the write: no two
// servers of a kind are given one priority at once.
std::optional<std::string> holderOfPriority(Sql& db, std::string_view code, const SqlValue& priority,
                                            std::optional<CheckLock>& priorities) {
    priorities.emplace(db, prioritiesOfAKind, servers.get(db, code, "resourcetype").value_or(""));
    return db.value(
        "SELECT resourcetypecode FROM pbx.m_resourceservers WHERE priority = $1"
        " AND resourcetype IN (SELECT resourcetype FROM pbx.m_resourceservers WHERE resourcetypecode = $2)",
        priority, code);
}

std::string resourceUpdate(Sql& db, const Option* option, const Words& words) {
    const std::string& code = words[2];
    // A value that is no number fails before the look-up, an unknown option only after it.
    const SqlValue value = option ? option->stored(words[4]) : std::nullopt;
    const CheckLock server(db, servers, code);
    if (!servers.has(db, code)) {
        return fmt::format("resource code {} does not exsits \n", code);
    }
    if (!option) {
        throw std::invalid_argument("unknown option " + words[3]);
    }
    std::optional<CheckLock> priorities;
    if (const auto holder = option->word == "priority" ? holderOfPriority(db, code, value, priorities) : std::nullopt) {
        return fmt::format("priority= {} already assigned to resource code {}\n", words[4], *holder);
    }
    if (!servers.set(db, code, option->column, value)) {
        return "Error-at resourceserver update\n";
    }
    return fmt::format("{}= {} update success at resource code {}\n", words[3], words[4], code);
}

std::string resourceDelete(Sql& db, std::string_view code) {
    const CheckLock server(db, servers, code);
    if (!servers.has(db, code)) {
        return fmt::format("resource code {} does not exists\n", code);
    }
    if (!servers.remove(db, code)) {
        return "Error-at resourceserver delete\n";
    }
    return fmt::format("resource code {} deleted successfully\n", code);
}

Failure failureAt(std::string_view workerName, std::string reply = "\n") {
    return {.log = fmt::format("Exception {}() Error:", workerName), .reply = std::move(reply)};
}

}  // namespace

std::string resourceServer::create(const Words& words) {
    const Kind* kind = findWord(kinds, words.orEmpty(2));
    if (words.size() < 6 || !kind) {
        return "Error-resourceserver command use: resourceserver create"
               " fax/recording/conference/acd/voicemail/cms/siprec 'resource-code' 'ip' 'limit'";
    }
    return change(failureAt("resourceCreate"), [&](Sql& db) { return resourceCreate(db, *kind, words); });
}

std::string resourceServer::read(const Words& words) {
    if (words.size() < 3) {
        return "Error-resourceserver command use: resourceserver read 'resource-code/all'";
    }
    if (isAll(words[2])) {
        return show(failureAt("resourceRead", listHeading), resourceList);
    }
    return show(failureAt("resourceRead"), [&](Sql& db) { return resourceRead(db, words[2]); });
}

std::string resourceServer::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    const Option* option = findWord(options, words[3]);
    if (const auto refusal = option ? option->refusalBeforeQueueing(words[4]) : std::nullopt) {
        return *refusal;
    }
    return change(failureAt("resourceUpdate"), [&](Sql& db) { return resourceUpdate(db, option, words); });
}

std::string resourceServer::delete_(const Words& words) {
    if (words.size() < 3) {
        return "Error-resourceserver command use: resourceserver delete 'resource-code'";
    }
    return change(failureAt("resourceDelete"), [&](Sql& db) { return resourceDelete(db, words[2]); });
}

}  // namespace trelvon
