#include "core/kit.h"
#include "trunks/gateways.h"
#include "trunks/modules.h"

namespace trelvon {
namespace {

using tables::gateways;

constexpr char updateUsage[] =
    "error-gateway command use: gateway update 'code' type 'gateway-type'\n"
    "or gateway update 'code' name 'gateway-name'\n"
    "or gateway update 'code' range 'number-range/default'\n"
    "or gateway update 'code' dialplan '(sip@ip)/(pri/number)'\n"
    "or gateway update 'code' pulse 'pulse-value'\n"
    "or gateway update 'code' rate 'value'\n"
    "or gateway update 'code' calltimeout 'timeout-value'\n"
    "or gateway update 'code' maxchannel 'channel-value\n"
    "or gateway update 'code' callerstrip '[(++,--,0-9)/reset]'\n"
    "or gateway update 'code' numberstrip '[(++,--,0-9)/reset]'\n"
    "or gateway update 'code' gwgroup 'gateway-group'\n"
    "or gateway update 'code' rec 'on/off'\n"
    "or gateway update 'code' qsig 'on/off'\n"
    "or gateway update 'code' allowtime 'on/off'\n"
    "or gateway update 'code' minduration 'time(sec)'\n"
    "or gateway update 'code' extendduration 'time(sec)'\n"
    "or gateway update 'code' beepinterval 'time(sec)'\n"
    "or gateway update 'code' tenant 'code/reset'\n"
    "or gateway update 'code' gatewayefficiency 'numeric-value (0 to 100 only)'\n"
    "or gateway update 'code' nmscac 'on/off'\n"
    "or gateway update 'code' codec 'enter-codec/reset'\n"
    "or gateway update 'code' failovermaxtry 'maxtry-value'\n"
    "or gateway update 'code' failovertry 'failovertry-value'\n"
    "or gateway update 'code' priority 'enter-priority(numeric)'\n"
    "or gateway update 'code' peertopeer 'on/off'\n"
    "or gateway update 'code' maxoutdigit 'enter digit (numeric only)'\n"
    "or gateway update 'code' dialprefix 'value/reset'\n"
    "or gateway update 'code' gatewaycontrollercode 'value/reset'\n"
    "or gateway update 'code' gatewaytestingnumber 'value/reset'\n"
    "or gateway update 'code' gatewaytestingcli 'value/reset'\n"
    "or gateway update 'code' handleisdncause 'on/off'\n"
    "or gateway update 'code' failovernumber 'number/reset'\n"
    "or gateway update 'code' failoverexttimeout 'time(in sec)'\n"
    "or gateway update 'code' cacbandwidth 'numeric/reset'\n"
    "or gateway update 'code' tollfree 'on/off'\n"
    "or gateway update 'code' allowdtmftone 'on/off'\n"
    "or gateway update 'code' cliprefix 'value/reset'\n"
    "or gateway update 'code' failisdncause 'failisdn-cause/reset (multiple with seperated by -)' e.g. \n"
    " 'NORMAL_CIRCUIT_CONGESTION' \n 'NORMAL_TEMPORARY_FAILURE' \n 'CHAN_NOT_IMPLEMENTED' \n"
    " 'SERVICE_UNAVAILABLE' \n 'NORMAL_UNSPECIFIED' \n 'FACILITY_REJECTED' \n 'TIME_OUT'";

// The answer to an unknown option.
std::string shortUpdateUsage() {
    return replaceAll(
        withoutLinesHolding(updateUsage, {" maxoutdigit ", " dialprefix ", " cacbandwidth ", " cliprefix "}),
        "'channel-value\n", "'channel-value'\n");
}

// Dial strings. The switch puts the dialled number in the place of $1.

constexpr char lineUnitPort[] = ":9090";

bool isLineUnit(std::string_view type) {
    return equalsIgnoreCase(type, "rlu");
}

std::string dialStringOf(std::string_view dialplan, std::string_view type) {
    if (contains(dialplan, "sip@")) {
        const bool needsPort = isLineUnit(type) && !contains(dialplan, ":");
        return replaceAll(dialplan, "sip@", "sofia/internal/$1@") + (needsPort ? lineUnitPort : "");
    }
    if (contains(dialplan, "pri/")) {
        // Without a channel, the letter a makes the switch hunt for a free one.
        const bool namesChannel = split(dialplan, '/').size() > 2;
        return replaceAll(dialplan, "pri/", "freetdm/") + (namesChannel ? "/$1" : "/a/$1");
    }
    return std::string(dialplan);
}

std::string withLineUnitPort(const std::string& dialString) {
    const bool needsPort = contains(dialString, "sofia/internal") && !contains(dialString, ":");
    return trim(dialString + (needsPort ? lineUnitPort : ""));
}

std::string shownDialString(std::string_view dialString) {
    return replaceAll(replaceAll(dialString, "freetdm", "pri"), "sofia/internal", "sip");
}

// Number ranges are stored with one dash, in front: 2-9 is "-29".

std::string shownRange(std::string_view range) {
    return replaceAll(range, "-", "");
}

SqlValue asRange(std::string_view typed) {
    return '-' + replaceAll(shownRange(typed), "default", "");
}

bool isPercentage(std::string_view typed) {
    return toInt(typed) >= 0 && toInt(typed) <= 100;
}

constexpr Check switchWord{
    isOnOrOff,
    "error-gateway command use: gateway update rec/qsig/allowtime/nmscac/peertopeer/handleisdncause/tollfree 'on/off'"};
constexpr Check toneWord{isOnOrOff, "error-gateway command use: gateway update allowdtmftone 'on/off'"};
constexpr Check percentage{
    isPercentage, "error-gateway command use: gateway update 'code' gatewayefficiency 'numeric-value (0 to 100 only)'"};
constexpr Check digitCount{isNumeric,
                           "error-gateway command use: gateway update 'code' maxoutdigit 'enter digit (numeric only)'"};

constexpr Option options[] = {
    {"type", "gwtype"},
    {"name", "gwname"},
    {"range", "gwrange", asRange},
    {"dialplan", "dialstring"},
    {"pulse", "pulseinsecond", as::integer, numeric},
    {"rate", "pulserate", as::integer, numeric},
    {"calltimeout", "calltimeout", as::integer, numeric},
    {"maxchannel", "maxchannel", as::integer, numeric},
    {"callerstrip", "callerstrip", stripPattern, resetsToNull},
    {"numberstrip", "numberstrip", stripPattern, resetsToNull},
    {"gwgroup", "gwgroup"},
    {"rec", "isrecording", as::onOff, switchWord},
    {"qsig", "qsig", as::onOff, switchWord},
    {"allowtime", "allowextendtime", as::onOff, switchWord},
    {"minduration", "minduration", as::integer},
    {"extendduration", "enhancedduration", as::integer},
    {"beepinterval", "beepinterval", as::integer},
    {"failoverexttimeout", "ext_failover_timeout", as::integer},
    {"gatewayefficiency", "efficiencyper", percentage},
    {"nmscac", "nmscac", as::onOff, switchWord},
    {"codec", "codec", resetsTo("")},
    {"failovermaxtry", "failovermaxtry"},
    {"failovertry", "failovertry"},
    {"priority", "priority"},
    {"peertopeer", "peertopeer", as::onOff, switchWord},
    {"failisdncause", "failoverisdncause", resetsTo("")},
    {"maxoutdigit", "maxoutdigit", digitCount},
    {"dialprefix", "prefix", resetsTo("")},
    {"gatewaytestingnumber", "gatewaytestingnumber", resetsTo("")},
    {"gatewaytestingcli", "gatewaytestingcli", resetsTo("")},
    {"failovernumber", "failovernumber", resetsTo("")},
    {"handleisdncause", "handleisdncause", as::onOff, switchWord},
    {"tollfree", "tollfree", as::onOff, switchWord},
    {"allowdtmftone", "allowdtmftone", as::onOff, toneWord},
    {"cacbandwidth", "cac_bandwidth", resetsTo("0")},
    {"cliprefix", "cliprefix", resetsTo("")},
    {"gatewaycontrollercode", "gatewaycontrollercode", knownController, resetsTo("")},
};

constexpr Cell cells[] = {
    {"%10s %s\n", "Gateway:", "gwcode"},
    {"%20s %5s\t | ", "Type:", "gwtype"},
    {"%20s %5s\t | ", "Range:", "gwrange", shown::through(shownRange)},
    {"%20s %5s\n", "Name:", "gwname"},
    {"%20s %5d\t | ", "Pulse(s):", "pulseinsecond", shown::number},
    {"%20s %5d\t | ", "Pulse Rate:", "pulserate", shown::number},
    {"%20s %5d\n", "CallTimeOut(s):", "calltimeout", shown::number},
    {"%20s %5d\t | ", "Max Channel:", "maxchannel", shown::number},
    {"%20s %5s\t | ", "Tenant Code:", "tenant"},
    {"%20s %5s\n", "Caller Strip:", "callerstrip"},
    {"%20s %5s\t | ", "Group:", "gwgroup"},
    {"%20s %5s\t | ", "Recording:", "isrecording", shown::smallOnOrOff},
    {"%20s %5s\n", "Destination Strip:", "numberstrip"},
    {"%20s %5s\t |", "Qsig:", "qsig", shown::smallOnOrOff},
    {"%21s %5s\t |", "Allow Time :", "allowextendtime", shown::smallOnOrOff},
    {"%21s %5d\n", "Min Duration :", "minduration", shown::number},
    {"%20s %5d\t |", "Extend Duration:", "enhancedduration", shown::number},
    {"%21s %5d\t |", "Beep Interval :", "beepinterval", shown::number},
    {"%21s %5s\n", "Nms Cac:", "nmscac", shown::smallOnOrOff},
    {"%20s %5d\t |", "Gateway Efficiency:", "efficiencyper", shown::number},
    {"%21s %5d\t |", "Failover Maxtry:", "failovermaxtry", shown::number},
    {"%21s %5d\n", "Failover Try:", "failovertry", shown::number},
    {"%20s %5d\t |", "Priority:", "priority", shown::number},
    {"%21s %5s\t |", "Peer to Peer:", "peertopeer", shown::smallOnOrOff},
    {"%21s %5s\n", "Codec :", "codec"},
    {"%20s %5s\t |", "Dial Prefix :", "prefix"},
    {"%21s %5s\t |", "Max Out Digit:", "maxoutdigit", shown::number},
    {"%21s %5s\n", "GatewayControllerCode:", "gatewaycontrollercode"},
    {"%19s %5s\n", "Dailplan:", "dialstring", shown::through(shownDialString)},
    {"%19s %5s\n", "Fail Isdn Cause:", "failoverisdncause"},
    {"%10s %5s\n", "Handle Isdn Cause :", "handleisdncause", shown::smallOnOrOff},
    {"%19s %5s\n", "FailOver Number:", "failovernumber"},
    {"%19s %5s\n", "Cac Bandwidth:", "cac_bandwidth", shown::number},
    {"%25s %5s\n ", "Gateway Testing CLI :", "gatewaytestingcli"},
    {"%s %5s\n", "Gateway Testing Number :", "gatewaytestingnumber"},
    {"%25s %5s\n", "Failover Ext Timeout :", "ext_failover_timeout", shown::number},
    {"%25s %5s\n", "Toll Free :", "tollfree", shown::smallOnOrOff},
    {"%25s %5s\n", "dtmf tone :", "allowdtmftone", shown::smallOnOrOff},
    {"%25s %5s\n", "CLI Prefix :", "cliprefix"},
};

std::string gatewayCreate(Sql& db, const Words& words) {
    const std::string& code = words[2];
    const std::string& type = words[3];
    const int maxChannels = toInt(words[7]);
    const int callTimeout = toInt(words[8]);
    const CheckLock record(db, gateways, code);
    if (gateways.has(db, code)) {
        return fmt::format(" gateway->{} already define\n", code);
    }
    const auto inserted = db.execute(
        "INSERT INTO pbx.m_gatewaymaster (gwcode, gwtype, gwname, gwrange, dialstring, maxchannel, calltimeout,"
        " callerstrip, numberstrip, gwgroup) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
        code, type, words[4], '-' + shownRange(words[5]), dialStringOf(words[6], type), maxChannels, callTimeout,
        words[9], words[10], words[11]);
    return fmt::format(" {}create gateway->{}\n", inserted > 0 ? "" : "error ", code);
}

std::string gatewayList(Sql& db, std::string_view typedWord) {
    std::vector<std::vector<std::string>> entries;
    for (const Row& row : db.query("SELECT gwcode, dialstring, gwtype FROM pbx.m_gatewaymaster ORDER BY gwcode")) {
        entries.push_back({row.text("gwcode"), shownDialString(row.text("dialstring")), row.text("gwtype")});
    }
    const std::string none = fmt::format("No gateway exist for:{}", typedWord);
    return listing({.entry = "%5d- %5s (%25s, %8s)\t", .perLine = 2, .whenEmpty = none}, entries) + '\n';
}

std::string gatewayRead(Sql& db, std::string_view code) {
    const Rows rows = db.query(
        "SELECT t.code AS tenant, g.* FROM pbx.m_gatewaymaster g"
        " LEFT JOIN pbx.m_tenantmaster t ON t.id::text = g.tenantcode WHERE g.gwcode = $1",
        code);
    if (rows.empty()) {
        return fmt::format("No gateway exist for:{}\n", code);
    }
    return report(cells, rows) + '\n';
}

// The type and the dial string depend on each other; every other option is its column alone.
bool storeOption(Sql& db, std::string_view code, const Option& option, std::string_view value) {
    if (option.word == "dialplan") {
        return option.store(db, gateways, code, dialStringOf(value, gateways.get(db, code, "gwtype").value_or("")));
    }
    if (option.word == "type" && isLineUnit(value)) {
        const std::string dialString = withLineUnitPort(gateways.get(db, code, "dialstring").value_or(""));
        return db.execute("UPDATE pbx.m_gatewaymaster SET gwtype = $1, dialstring = $2 WHERE gwcode = $3", value,
                          dialString, code) > 0;
    }
    return option.store(db, gateways, code, value);
}

std::string gatewayUpdate(Sql& db, const Option& option, const Words& words) {
    const std::string& code = words[2];
    const std::string& value = words[4];
    if (const auto refusal = option.refusalOnExecution(db, value)) {
        return *refusal;
    }
    if (!gateways.has(db, code)) {
        return fmt::format("Gateway: {} does not exists", code);
    }
    const bool changed = storeOption(db, code, option, value);
    return fmt::format("{}update Gateway code: {} for: {} -> {}", changed ? "" : "-error ", code, words[3], value);
}

std::string gatewayUpdateTenant(Sql& db, std::string_view code, std::string_view tenant) {
    if (!gateways.has(db, code)) {
        return fmt::format("Gateway: {} does not exists\n", code);
    }
    const auto id = storedTenant(db, tenant);
    if (!id) {
        return fmt::format("tenant code: {} does not exists\n", tenant);
    }
    if (!gateways.set(db, code, "tenantcode", *id)) {
        return fmt::format("error- update gateway code: {} for: tenant -> {}\n", code, tenant);
    }
    return fmt::format("update Gateway code: {} for :tenant -> {}\n", code, tenant);
}

std::string gatewayDelete(Sql& db, std::string_view code) {
    return fmt::format(" {} gateway -> {}", gateways.remove(db, code) ? "delete" : "Not Exist", code);
}

}  // namespace

std::string gateway::create(const Words& words) {
    if (words.size() < 12) {
        return "error-gateway command use: gateway create 'code' 'type' 'name' 'number-range'"
               " 'dialplan[(sip@ip)/(pri/number)] 'maxchannel' 'calltimeout' 'callerstrip[++,--,0-9]'"
               " 'numberstrip[++,--,0-9]' 'gwgroup' ";
    }
    const Failure failure{.log = "Exception at gatewayCreate Error:",
                          .reply = fmt::format("-Err creating gateway:{} for type:{}", words[2], words[3]),
                          .verbLog = "Exception at create gateway Error:"};
    return change(failure, [&](Sql& db) { return gatewayCreate(db, words); });
}

std::string gateway::read(const Words& words) {
    if (words.size() < 3) {
        return "error-gateway command use: gateway read 'gateway-code/all'";
    }
    const Failure failure{.log = "Exception at gatewayRead Error:",
                          .reply = "-Err reading gateway:" + words[2],
                          .verbLog = "Exception at read gateway Error:"};
    return show(failure,
                [&](Sql& db) { return isAll(words[2]) ? gatewayList(db, words[2]) : gatewayRead(db, words[2]); });
}

std::string gateway::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    if (words.is(3, "tenant")) {
        return change({.log = "Error at gatewayUpdateTenant: ", .reply = "\n", .verbLog = ""},
                      [&](Sql& db) { return gatewayUpdateTenant(db, words[2], words[4]); });
    }
    const Option* option = findWord(options, words[3]);
    if (!option) {
        return shortUpdateUsage();
    }
    const Failure failure{
        .log = "Exception at gatewayupdate Error:", .reply = "-Err update gateway:" + words[2], .verbLog = ""};
    // The percentage check throws for a value that is no number.
    return attempt(failure, [&] {
        const auto refusal = option->refusalBeforeQueueing(words[4]);
        return refusal ? *refusal : change(failure, [&](Sql& db) { return gatewayUpdate(db, *option, words); });
    });
}

std::string gateway::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-gateway command use: gateway delete 'code'";
    }
    const Failure failure{.log = "Exception at gatewaydelete Error:",
                          .reply = "-Err delete gateway:" + words[2],
                          .verbLog = "Exception at delete gateway Error:"};
    return change(failure, [&](Sql& db) { return gatewayDelete(db, words[2]); });
}

}  // namespace trelvon
