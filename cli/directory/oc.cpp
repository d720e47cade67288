#include "core/kit.h"
#include "directory/modules.h"

namespace trelvon {
namespace {

// The operators are in the application database, their numbers in the main one.
constexpr KeyedTable operators{"callcenter.operatormaster", "operatorcode"};
constexpr KeyedTable landingNumbers{"pbx.extensions", "extension", "extension_type = 'ocgroup'"};
constexpr KeyedTable phonesAndAgents{"pbx.extensions", "extension", "extension_type IN ('phone', 'agent')"};

constexpr char updateUsage[] =
    "error-oc command use: oc update 'operator name' 'landingextension/operatorextension' 'extnsion-number'\n"
    "or oc update 'operator name' 'ab/at/av/as/serialcall' 'extnsion-number/reset'\n"
    "or oc update 'operator name' status 'operator-status'\n"
    "or oc update 'operator name' mode 'operator-mode'\n"
    "or oc update 'operator name' tenantcode 'code/reset'\n";

constexpr Reference landingNumber{landingNumbers, "extension: {value} does not exists as: ocgroup\n"};
constexpr Reference phoneOrAgent{phonesAndAgents, "extension: {value} does not exists as: phone or agent\n"};

constexpr Option options[] = {
    {"landingextension", "landingextension", landingNumber},
    {"operatorextension", "extension", phoneOrAgent, Label{"extension"}},
    {"serialcall", "serialcall", phoneOrAgent, resetsTo("")},
    {"ab", "ab", phoneOrAgent, resetsTo("")},
    {"av", "av", phoneOrAgent, resetsTo("")},
    {"at", "at", phoneOrAgent, resetsTo("")},
    {"as", "\"as\"", phoneOrAgent, resetsTo("")},
};

constexpr Listing nameList{
    .entry = "%5d-%5s", .heading = "Operator lists :\n\n", .whenEmpty = "Oc: no operator exists "};

std::string shownMode(std::string_view mode) {
    return mode.empty() || mode == "0" ? "without hard phone" : "with hard phone";
}

constexpr Cell cells[] = {
    {"%20s %15s\t |", "Operator Name :", "operatorcode"},
    {"%20s %15s\t |", "Landing Extension :", "landingextension"},
    {"%20s %10s\n", "Extension :", "extension"},
    {"%20s %15s\t |", "Serial Call   :", "serialcall"},
    {"%20s %15s\t |", "Answer Back       :", "ab"},
    {"%20s %10s\n", "Answer Vip:", "av"},
    {"%20s %15s\t |", "Answer Trunk  :", "at"},
    {"%20s %15s\t |", "Answer Station    :", "as"},
    {"%20s %15s\n", "Operator Status :", "operatorstatus"},
};

// Between the two stands the line of the landing number's settings.
constexpr Cell modeCell[] = {{"%21s %15s", "Operator Mode : ", "operatormode", shown::through(shownMode)}};

std::string noSuchOperator(std::string_view name) {
    return fmt::format("operator does not exists with operator name: {}\n", name);
}

bool mayBeOperator(Sql& accounts, std::string_view name) {
    return accounts.exists(
        "SELECT 1 FROM v_getuserinfo WHERE username = $1 AND rolecode ~ 'ROLE_USERS|ROLE_OCADMIN|ROLE_AGENT'", name);
}

std::string operatorCreate(Sql& db, Sql& accounts, Sql& apps, const Words& words) {
    const std::string& name = words[2];
    const std::string& landing = words[3];
    const std::string& number = words[4];
    const CheckLock record(apps, operators, name);
    if (operators.has(apps, name)) {
        return fmt::format("record for oc operator already exists with operator name: {}\n", name);
    }
    if (!mayBeOperator(accounts, name)) {
        return noSuchOperator(name);
    }
    if (!landingNumbers.has(db, landing)) {
        return fmt::format("landing extension number: {} does not exist as ocgroup \n", landing);
    }
    if (!phonesAndAgents.has(db, number)) {
        return fmt::format("extension number: {} should be of type phone or agent \n", number);
    }
    apps.execute(
        "INSERT INTO callcenter.operatormaster (operatorcode, landingextension, extension) VALUES ($1, $2, $3)", name,
        landing, number);
    return fmt::format("oc with operator name: {} landingextension: {} and extension as {} created \n", name, landing,
                       number);
}

std::string operatorList(Sql& apps) {
    const auto names = operators.keys(apps);
    const bool lastLineIsFull = !names.empty() && names.size() % nameList.perLine == 0;
    return listing(nameList, names) + (lastLineIsFull ? "\n\n" : "\n");
}

// Where one of these two look-ups fails or finds no row, its cells stay empty and the rest is still shown.

std::string getTenantCode(Sql& db, std::string_view landing) {
    constexpr SqlText query =
        "SELECT t.code FROM pbx.extensions e LEFT JOIN pbx.m_tenantmaster t ON t.id::text = e.column11"
        " WHERE e.extension = $1";
    return attempt({.log = "Exception at getTenantCode Error: "},
                   [&] { return db.value(query, landing).value_or(""); });
}

struct Intervals {
    std::string parkExpiry;
    std::string busyRelease;
};

Intervals getPark_Busytime(Sql& db, std::string_view landing) {
    constexpr SqlText query = "SELECT parkexpiryinterval, busyreleaseinterval FROM pbx.extensions WHERE extension = $1";
    Intervals intervals;
    attempt({.log = "Exception at getPark_Busytime"}, [&] {
        for (const Row& row : db.query(query, landing)) {
            intervals = {row.text("parkexpiryinterval", "0"), row.text("busyreleaseinterval", "0")};
        }
        return "";
    });
    return intervals;
}

std::string landingLine(Sql& db, std::string_view landing) {
    const std::string tenant = getTenantCode(db, landing);
    const Intervals intervals = getPark_Busytime(db, landing);
    return aligned("%20s %15s\t |%20s %13s\t |%20s %8s \n", "Tenant Code :", tenant,
                   "Park Expiry (sec) :", intervals.parkExpiry, "Busy Release (sec) :", intervals.busyRelease);
}

std::string operatorRead(Sql& apps, Sql& db, std::string_view name) {
    const Rows rows = operators.rows(apps, name);
    if (rows.empty()) {
        return fmt::format("no oc details exists for operator name: {}\n\n", name);
    }
    const std::string landing = landingLine(db, rows.back().text("landingextension"));
    std::string text;
    for (const Row& row : rows) {
        text += report(cells, row) + landing + report(modeCell, row);
    }
    return text + '\n';
}

bool holdsNumber(Sql& apps, std::string_view name, std::string_view number) {
    return apps.exists(
        "SELECT 1 FROM callcenter.operatormaster"
        " WHERE operatorcode = $1 AND $2 IN (landingextension, extension, serialcall, ab, av, at, \"as\")",
        name, number);
}

std::string operatorUpdate(Sql& db, Sql& apps, std::string_view name, const Option& option, std::string_view value) {
    const CheckLock record(apps, operators, name);
    if (!operators.has(apps, name)) {
        return noSuchOperator(name);
    }
    if (const auto refusal = option.refusalOnExecution(db, value)) {
        return *refusal;
    }
    const bool clears = option.stored(value).text() != value;
    if (!clears && holdsNumber(apps, name, value)) {
        return fmt::format("extension: {} already used aganist another field \n", value);
    }
    if (!option.store(apps, operators, name, value)) {
        return fmt::format("oc not updated for {}", option.label);
    }
    return fmt::format("oc updated {}: {}\n", option.label, value);
}

std::string operatorStatusUpdate(Sql& apps, const Words& words) {
    const std::string& name = words[2];
    const std::string& value = words[4];
    const auto number = operators.get(apps, name, "extension");
    if (!number) {
        return fmt::format("operator: {} does not exists\n", name);
    }
    if (words.is(3, "mode")) {
        return operators.set(apps, name, "operatormode", value)
                   ? fmt::format("operator mode: {} updated successfully at operator: {}\n", value, name)
                   : "Error at operator mode update\n";
    }
    if (apps.execute("INSERT INTO callcenter.ocoperatorloginstatus (operatorcode, operatorextension, operatorstatus)"
                     " VALUES ($1, $2, $3)",
                     name, *number, value) == 0) {
        return "Error at operator status update\n";
    }
    return fmt::format("opeartor status: {} updated successfully at operator: {}\n", value, name);
}

// The tenant is the landing number's, and so that of every operator who shares it. It is written only while the stored
// number is still an ocgroup, under its lock: one deleted and made again of another kind since keeps its tenant.
std::string operatorUpdateTenant(Sql& db, Sql& apps, std::string_view name, std::string_view tenant) {
    const auto landing = operators.get(apps, name, "landingextension");
    if (!landing) {
        return noSuchOperator(name);
    }
    const auto id = storedTenant(db, tenant);
    if (!id) {
        return fmt::format("tenant code: {} does not exists\n", tenant);
    }
    const NumberLock lock(db, *landing);
    if (!landingNumbers.set(db, *landing, "column11", *id)) {
        return "Error at tenant code update at operator\n";
    }
    return fmt::format("tenant code: {} updated successfully at operator: {}\n", tenant, name);
}

std::string operatorDelete(Sql& apps, std::string_view name) {
    if (!operators.has(apps, name)) {
        return noSuchOperator(name);
    }
    return operators.remove(apps, name) ? fmt::format("oc deleted with operator name: {}\n", name) : "";
}

}  // namespace

std::string operatorConsole::create(const Words& words) {
    if (words.size() < 5) {
        return "error-oc command use: oc create 'operator name','landing-extension','operator-extension'";
    }
    return change({.log = "Exception at operatorCreate Error:"}, [&](Sql& db) {
        Sql accounts = _objapp.getusersConnection();
        Sql apps = _objapp.gettavroAppsConnection();
        return operatorCreate(db, accounts, apps, words);
    });
}

std::string operatorConsole::read(const Words& words) {
    if (words.size() < 3) {
        return "error-oc command use: oc read 'operator name/all'";
    }
    constexpr char log[] = "Exception at operatorRead Error:";
    if (isAll(words[2])) {
        return show(On::apps, {.log = log, .reply = fmt::format("{}\n", nameList.heading)}, operatorList);
    }
    return show(On::apps, {.log = log, .reply = "\n"}, [&](Sql& apps) {
        Sql db = _objapp.getDbConnection();
        return operatorRead(apps, db, words[2]);
    });
}

std::string operatorConsole::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    if (words.is(3, "mode") && !isNumeric(words[4])) {
        return "error-operator mode should be numeric";
    }
    if (words.isOneOf(3, {"status", "mode"})) {
        return change(On::apps, {.log = "Exception at operatorStatusUpdate Error: ", .reply = "\n"},
                      [&](Sql& apps) { return operatorStatusUpdate(apps, words); });
    }
    Sql apps = _objapp.gettavroAppsConnection();
    if (words.is(3, "tenantcode")) {
        return change({.log = "Exception at operatorUpdateTenant Error: ", .reply = "\n"},
                      [&](Sql& db) { return operatorUpdateTenant(db, apps, words[2], words[4]); });
    }
    return change({.log = "Exception at operatorUpdate Error:"}, [&](Sql& db) {
        const Option* option = findWord(options, words[3]);
        return option ? operatorUpdate(db, apps, words[2], *option, words[4]) : updateUsage;
    });
}

std::string operatorConsole::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-oc command use: oc delete 'operator name'";
    }
    return change(On::apps, {.log = "Exception at operatorDelete Error:"},
                  [&](Sql& apps) { return operatorDelete(apps, words[2]); });
}

}  // namespace trelvon
