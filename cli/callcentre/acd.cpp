#include "callcentre/common.h"
#include "callcentre/modules.h"
#include "extension/removal.h"

namespace trelvon {
namespace {

using namespace callcentre;

constexpr char updateUsage[] =
    "error-acd command use: acd update 'acd-num' queue 'queue-name'\n"
    "or acd update 'acd-num' did 'did-num/reset'\n"
    "or acd update 'acd-num' nightmode 'hangup/transfer' 'transfernum (comma sepratedfor multiple number)'\n"
    "or acd update 'acd-num' failover 'value/reset' \n";

constexpr char unknownKeywordUsage[] =
    "error - invalid command use acd update 'acd-num' queue 'queue-name'\n"
    " acd update 'acd-num' did 'did-num'\n"
    " acd update 'acd-num' nightmode 'hangup/transfer' 'transfernum 'comma seprated'for multiple number \n"
    "or acd update 'acd-num' failover 'value/reset' \n";

constexpr char noAcd[] =
    "\n================================ Acd detail for: ==============================\n"
    "         No ACD Exist  \n"
    "\n===============================================================================\n";

constexpr Cell cells[] = {
    {"\n========================= %s %s ========================\n", "Acd detail for:", "extension"},
    {"%15s %20s\t | ", "Did:", "did_number"},
    {"%15s %5s\n", "Data:", "nonworkingdata"},
    {"%15s %20s\t | ", "NightModeApp:", "nonworkingapp"},
    {"%15s %10s\n", "Failover:", "failover"},
    {"%15s %20s\t | ", "Strategy:", "strategy"},
    {"%15s %5s", "queue:", "data"},
};

constexpr SqlText withRoutingRows =
    "FROM pbx.extensions LEFT JOIN pbx.didmapping ON ext_number = extension WHERE extension_type = 'acd'";

std::string listAcds(Sql& db) {
    const Rows rows = db.query(SqlText::compose("SELECT extension, data {}", {withRoutingRows}));
    return rows.empty() ? noAcd : listing({.entry = "%d- %s (%s)\t", .perLine = 6, .heading = "\n"}, rows) + '\n';
}

std::string queueReport(const QueueStatus& queue) {
    const std::string timeout = fmt::format("AcdTimeOut:  {}", queue.timeout);
    if (queue.members.empty()) {
        return aligned("\n%18s\n        Member: Not Defined\n", timeout);
    }
    return aligned("(%s)\n%19s\n%15s\n", queue.state, timeout, "Member:") +
           listing({.entry = "%15d- %s-(Status:%s,State:%s)", .perLine = 1}, queue.members) + "\n\n";
}

std::string readAcd(Sql& db, Sql& apps, std::string_view number) {
    const SqlText statement = SqlText::compose(
        "SELECT extension, did_number, data, nonworkingapp, nonworkingdata, failover, strategy {} AND extension = $1",
        {withRoutingRows});
    const Rows rows = db.query(statement, number);
    if (rows.empty()) {
        return noAcd;
    }
    return '\n' + report(cells, rows) + queueReport(queueStatus(apps, rows.back().text("data"))) +
           std::string(70, '=') + '\n';
}

std::string deleteAcd(Sql& db, std::string_view number) {
    if (!deleteNumberOfKind(db, acds, number)) {
        return fmt::format("acd: {} not found", number);
    }
    return fmt::format("acd : {} deleted", number);
}

std::string notAvailable(std::string_view number) {
    return fmt::format("acd: {} not available", number);
}

std::string updateAcd(Sql& db, const std::string& number, const Words& words) {
    return attemptSql({.log = "Exception at updateAcd Error:", .reply = "-Err update Acd: " + number}, [&] {
        if (!acds.has(db, number)) {
            return notAvailable(number);
        }
        return fmt::format(" {}acd: {} updated queue", acds.set(db, number, "data", words[4]) ? "" : "No ", number);
    });
}

// A number of any kind can be given a DID this way.
std::string updateAcdDiD(Sql& db, const std::string& number, const Words& words) {
    return attempt(didFailure(number, words[4]),
                   [&] { return giveDid(db, number, words[4]).value_or(notAvailable(number)); });
}

std::string updateNightAcd(Sql& db, const std::string& number, const Words& words) {
    return attemptSql({.log = "Exception at updateNightAcd Error:", .reply = "-Err update Acd: " + number}, [&] {
        const auto changed = db.execute(
            "UPDATE pbx.extensions SET nonworkingapp = $1, nonworkingdata = $2"
            " WHERE extension = $3 AND extension_type = 'acd'",
            words[4], words.is(4, "transfer") ? words[5] : "", number);
        return changed > 0 ? fmt::format(" acd: {} updated Night Mode:{}", number, words[4]) : notAvailable(number);
    });
}

std::string updateAcdFailover(Sql& db, const std::string& number, const Words& words) {
    return attempt({.log = "Exception at updateAcdFailover Error: "}, [&] {
        if (!acds.set(db, number, "failover", emptyOnReset(words[4]))) {
            return fmt::format("Issue at update Please check if acd: {} exists as acd type extension", number);
        }
        return fmt::format(" acd: {} updated Failover :{}", number, words[4]);
    });
}

// Each of these has replies and failures of its own, so a row names a worker and not a column.
struct Setting {
    std::string_view word;
    std::string (*worker)(Sql& db, const std::string& number, const Words& words);
};

constexpr Setting settings[] = {
    {"queue", updateAcd},
    {"did", updateAcdDiD},
    {"nightmode", updateNightAcd},
    {"failover", updateAcdFailover},
};

}  // namespace

std::string acd::create(const Words& words) {
    if (words.size() < 3) {
        return "error - invalid command use acd create 'acd-num'";
    }
    const Numbers numbers(words[2]);
    if (const auto refusal = numbers.refusal(badRange)) {
        return *refusal;
    }
    return changeEach(numbers, {.log = "Exception at create Error:"},
                      [](Sql& db, const std::string& number) { return acdGernate(db, "acd", number); });
}

std::string acd::read(const Words& words) {
    if (words.size() < 3) {
        return "error - invalid command use acd read 'acd-num/all'";
    }
    const Numbers numbers(words[2]);
    if (const auto refusal = numbers.refusal(badRange)) {
        return *refusal;
    }
    Sql db = _objapp.getDbConnection();
    Sql apps = _objapp.gettavroAppsConnection();
    return gatherReplies(numbers, {.log = "Exception at acd read Error:"}, [&](const std::string& number) {
        return attemptSql({.log = "Exception at readAcd Error:", .reply = "-Err reading Acd: " + number},
                          [&] { return isAll(number) ? listAcds(db) : readAcd(db, apps, number); });
    });
}

std::string acd::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    const Numbers numbers(words[2]);
    if (const auto refusal = numbers.refusal(badRange)) {
        return *refusal;
    }
    const Setting* setting = findWord(settings, words[3]);
    if (!setting) {
        return unknownKeywordUsage;
    }
    if (words.is(3, "nightmode") && words.is(4, "transfer") && words.size() < 6) {
        return "transfer number must be required\n";
    }
    if (words.is(3, "did") && !isDidWord(words[4])) {
        return didRefusal;
    }
    return changeEach(numbers, {.log = "Exception at update Error:"},
                      [&](Sql& db, const std::string& number) { return setting->worker(db, number, words); });
}

std::string acd::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error - invalid command use acd delete 'acd-num'";
    }
    const Numbers numbers(words[2]);
    if (const auto refusal = numbers.refusal(badRange)) {
        return *refusal;
    }
    return changeEach(numbers, {.log = "Exception at delete Error:"}, [](Sql& db, const std::string& number) {
        return attemptDelete(number, [&] { return deleteAcd(db, number); });
    });
}

}  // namespace trelvon
