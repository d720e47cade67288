#include "core/kit.h"
#include "units/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable interfaces{"waninterfaces", "code"};

constexpr char updateUsage[] =
    "error-wangateway command use: wangateway update 'code' routerid  'value/reset'\n"
    "or wangateway update 'code' wanip 'value/reset'\n"
    "or wangateway update 'code' gatewayip  'value/reset'\n"
    "or wangateway update 'code' availability 'on/off'\n"
    "or wangateway update 'code' active 'on/off'\n";

// The answer to an unknown option, and to a value that the option refuses.
std::string optionUsage() {
    return replaceAll(updateUsage, " wanip ", " wanip  ");
}

constexpr Check switchWord{.accepts = isOnOrOff, .moment = Check::onExecution};

constexpr Option options[] = {
    {"routerid", "routerid", resetsTo("")},      {"wanip", "wanip", resetsTo("")},
    {"gatewayip", "gatewayip", resetsTo("")},    {"availability", "availability", as::onOff, switchWord},
    {"active", "active", as::onOff, switchWord},
};

constexpr Cell cells[] = {
    {"%15s %20s\t |", "Code:", "code"},
    {"%15s %20s\n", "Router Id:", "routerid"},
    {"%15s %20s\t |", "WAN IP:", "wanip"},
    {"%15s %20s\n", "Gateway IP:", "gatewayip"},
    {"%15s %20s\t |", "Availability:", "availability", shown::onOrOff},
    {"%15s %20s\n", "Active:", "active", shown::onOrOff},
};

std::string wanGatewayCreate(Sql& db, std::string_view code, std::string_view router, std::string_view ip) {
    const CheckLock record(db, interfaces, code);
    if (interfaces.has(db, code)) {
        return fmt::format("waninterfaces with code: {} already exists", code);
    }
    const auto inserted = db.execute(
        "INSERT INTO waninterfaces (code, routerid, wanip, gatewayip, lastused, active)"
        " VALUES ($1, $2, $3, $4, now(), true)",
        code, router, ip, ip);
    return inserted > 0 ? fmt::format("waninterfaces code: {} created successfully", code) : "";
}

std::string wanGatewayRead(Sql& db, std::string_view code) {
    if (isAll(code)) {
        return listing({.entry = "%5s) %s", .whenEmpty = "No wangateway exist \n"}, interfaces.keys(db)) + '\n';
    }
    const Rows rows = interfaces.rows(db, code);
    if (rows.empty()) {
        return fmt::format("No wangateway exist with code:{}\n\n", code);
    }
    return report(cells, rows) + '\n';
}

std::string wanGatewayUpdate(Sql& db, std::string_view code, std::string_view optionWord, std::string_view value) {
    const Option* option = findWord(options, optionWord);
    if (!option || option->refusalOnExecution(db, value)) {
        return optionUsage();
    }
    if (!option->store(db, interfaces, code, value)) {
        return fmt::format("Issue at wangateway update check  if  wangateway with code: {} exits or not", code);
    }
    return fmt::format("wangateway {}: {} updated ", optionWord, value);
}

std::string wanGatewayDelete(Sql& db, std::string_view code) {
    return fmt::format("wangateway with code: {} {}", code, interfaces.remove(db, code) ? "deleted" : "does not exist");
}

}  // namespace

std::string wangatewayinterface::create(const Words& words) {
    if (words.size() < 5) {
        return "error-wangateway command use: wangateway create 'code 'routerid' 'wanip'\n";
    }
    return change({.log = "Exception at wanGatewayCreate Error:"},
                  [&](Sql& db) { return wanGatewayCreate(db, words[2], words[3], words[4]); });
}

std::string wangatewayinterface::read(const Words& words) {
    if (words.size() < 3) {
        return "error-wangateway command use: wangateway read 'code/all'\n";
    }
    return show({.log = "Exception at wanGatewayRead Error:"}, [&](Sql& db) { return wanGatewayRead(db, words[2]); });
}

std::string wangatewayinterface::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    return change({.log = "Exception at wanGatewayUpdate Error:"},
                  [&](Sql& db) { return wanGatewayUpdate(db, words[2], words[3], words[4]); });
}

std::string wangatewayinterface::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-wangateway command use: wangateway delete 'code'";
    }
    return change({.log = "Exception at wanGatewayDelete Error:"},
                  [&](Sql& db) { return wanGatewayDelete(db, words[2]); });
}

}  // namespace trelvon
