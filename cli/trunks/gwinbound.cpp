#include "core/kit.h"
#include "core/switch_console.h"
#include "trunks/gateways.h"
#include "trunks/modules.h"

namespace trelvon {
namespace {

constexpr Shown enabledOrNot = shown::flag("Enabled", "Disabled");
constexpr Shown orNull = shown::orElse("null");

constexpr Cell cells[] = {
    {"%15s %5s\n", "Inbound Gateway:", "gwcode", orNull},
    {"%15s %20s\t | ", "Type:", "gwtype", orNull},
    {"%16s %20s\n", "Name:", "gwname", orNull},
    {"%15s %20s\t | ", "Status:", "isenable", enabledOrNot},
    {"%16s %20s\n", "param:", "gwparam", orNull},
    {"%15s %20s\t | ", "CliBaseRouting:", "isclibaserouting", enabledOrNot},
    {"%16s %20s\n", "Out GwGroup:", "outboundgroupgw"},
    {"%15s %20s\t | ", "Recording:", "isrecording", shown::onOrOff},
    {"%16s %20s (0-disable)\n", "Cut time(s):", "cuttime", shown::number},
    {"%15s %20s\t |", "Number Strip:", "numberstrip"},
    {"%17s %20s\n", "Qsig:", "qsig", shown::onOrOff},
    {"%15s %20s\t |", "Tenant Code:", "tenant"},
    {"%15s %20s\n", "Allow Inboundcos:", "inboundcos"},
    {"%15s %20s\t |", "Gateway Did:", "did"},
    {"%17s %20s\n", "Max Channel:", "maxchannel", shown::number},
    {"%15s %20s\t |", "Peer to Peer:", "peertopeer", shown::onOrOff},
    {"%17s %20s\n", "Codec:", "codec"},
    {"%15s %20s\t |", "rfa:", "restrictfeatureaccess", shown::onOrOff},
    {"%17s %20s\n", "Caller Strip:", "callerstrip"},
    {"%15s %20s\t |", "Ringback Tone:", "ringbacktone"},
    {"%17s %20s\n", "Ring Ready:", "ringready", shown::smallOnOrOff},
    {"%15s %20s\t |", "Outbound Cos:", "outboundcos"},
    {"%17s %20s\n", "Acr:", "anonymous_call_rejection", shown::onOrOff},
    {"%12s %16s\t |", "Max CallerLimit:", "maxcallerdigit", shown::number},
    {"%15s %20s\n", "Custom Destination:", "customdestination"},
    {"%15s %15s\t |", "DNIBased Routing:", "dnibasedrouting", shown::onOrOff},
    {"%15s %13s\n", "gatewaycontrollercode:", "gatewaycontrollercode"},
    {"%15s %14s\t |", "Handle Isdn Cause:", "handleisdncause", shown::onOrOff},
    {"%17s %20s\n", "misscallredial:", "misscallredial", shown::onOrOff},
    {"%15s %10s", "nameupdatewithcaller:", "namereplacewithcaller", shown::onOrOff},
};

std::string noSuchGateway(std::string_view typedWord) {
    return fmt::format("No Inbound Gateway exist for:{}\n", typedWord);
}

std::string inboundGatewayCreate(Sql& db, const Words& words) {
    const std::string& code = words[2];
    const CheckLock record(db, inboundGateways, code);
    if (inboundGateways.has(db, code)) {
        return fmt::format("inbound gateway :{} is already define\n", code);
    }
    if (db.execute("INSERT INTO pbx.inboundgateway (gwcode, gwtype, gwname, gwparam) VALUES ($1, $2, $3, $4)", code,
                   words[3], words[4], words[5]) == 0) {
        return fmt::format("Fail: inbound gateway :{} creation\n", code);
    }
    // A span has no address for the access lists to admit.
    if (!words.is(3, "pri")) {
        executeCommand({"reloadacl"});
    }
    return fmt::format("inbound gateway :{} is created sucessfully\n", code);
}

std::string inboundGatewayList(Sql& db, std::string_view typedWord) {
    const Rows rows =
        db.query("SELECT gwcode, gwparam, gwtype, CASE WHEN isenable THEN 'On' ELSE 'Off' END FROM pbx.inboundgateway");
    const std::string none = noSuchGateway(typedWord);
    return listing({.entry = "%5d- %5s (%18s,%10s,%5s)\t", .perLine = 2, .whenEmpty = none}, rows) + '\n';
}

std::string inboundGatewayRead(Sql& db, std::string_view code) {
    const Rows rows = db.query(
        "SELECT t.code AS tenant, g.* FROM pbx.inboundgateway g"
        " LEFT JOIN pbx.m_tenantmaster t ON t.id::text = g.tenantcode WHERE g.gwcode = $1",
        code);
    return (rows.empty() ? noSuchGateway(code) : report(cells, rows)) + '\n';
}

std::string inboundGatewayDelete(Sql& db, std::string_view code) {
    if (!inboundGateways.remove(db, code)) {
        return fmt::format("Inbound Gateway {} not exist\n", code);
    }
    executeCommand({"reloadacl"});
    return fmt::format("Sucessfuly delete Inbound Gateway  {}\n", code);
}

}  // namespace

std::string inboundGateway::create(const Words& words) {
    if (words.size() < 6 || words[2].empty() || words[3].empty() || words[4].empty() || words[5].empty()) {
        return "error- gwinbound command use: gwinbound create 'code' 'type[sip/pri]' 'name' '[ip/span]'";
    }
    const Failure failure{.log = "Exception at inboundGatewayCreate Error:",
                          .reply = fmt::format("-Err creating gateway:{} for type:{}\n", words[2], words[3])};
    return change(failure, [&](Sql& db) { return inboundGatewayCreate(db, words); });
}

std::string inboundGateway::read(const Words& words) {
    if (words.size() < 3) {
        return "error- gwinbound command use: gwinbound read 'code/all'";
    }
    const Failure failure{.log = "Exception at inboundGatewayRead Error:",
                          .reply = fmt::format("-Err inboundGatewayRead:{}\n", words[2])};
    return show(failure, [&](Sql& db) {
        return isAll(words[2]) ? inboundGatewayList(db, words[2]) : inboundGatewayRead(db, words[2]);
    });
}

std::string inboundGateway::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error- gwinbound command use: gwinbound delete 'code'";
    }
    const Failure failure{.log = "Exception at inboundGatewayDelete Error:",
                          .reply = fmt::format("-Err delete gateway:{}\n", words[2])};
    return change(failure, [&](Sql& db) { return inboundGatewayDelete(db, words[2]); });
}

}  // namespace trelvon
