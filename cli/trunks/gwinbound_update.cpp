#include "core/kit.h"
#include "core/switch_console.h"
#include "trunks/gateways.h"
#include "trunks/modules.h"

namespace trelvon {
namespace {

constexpr char updateUsage[] =
    "error- gwinbound command use: gwinbound update 'code' name 'gw-name'\n"
    "or gwinbound update 'code' type 'gw-type'\n"
    "or gwinbound update 'code' param 'gw-param'\n"
    "or gwinbound update 'code' active 'true/false'\n"
    "or gwinbound update 'code' cbr 'true/false'\n"
    "or gwinbound update 'code' gwgroup 'gw-group/reset'\n"
    "or gwinbound update 'code' cuttime 'duration(seconds)'\n"
    "or gwinbound update 'code' numberstrip 'numberstrip(++,--,0-9)/reset'\n"
    "or gwinbound update 'code' rec 'on/off'\n"
    "or gwinbound update 'code' qsig 'on/off'\n"
    "or gwinbound update 'code' tenant 'tenant-code/reset'\n"
    "or gwinbound update 'code' inboundcos 'cos-value/reset'\n"
    "or gwinbound update 'code' gatewaydid 'did-number/reset'\n"
    "or gwinbound update 'code' maxchannel 'value (numeric only)'\n"
    "or gwinbound update 'code' codec 'enter-codec/reset'\n"
    "or gwinbound update 'code' peertopeer 'on/off'\n"
    "or gwinbound update 'code' customdestination 'value/reset'\n"
    "or gwinbound update 'code' callerstrip 'callerstrip(++,--,0-9)/reset'\n"
    "or gwinbound update 'code' rfa 'on/off'\n"
    "or gwinbound update 'code' ringbacktone 'value/reset'\n"
    "or gwinbound update 'code' gatewaycontrollercode  'value/reset'\n"
    "or gwinbound update 'code' ringready 'on/off'\n"
    "or gwinbound update 'code' dnibasedrouting 'on/off'\n"
    "or gwinbound update 'code' outboundcos 'cos/reset'\n"
    "or gwinbound update 'code' handleisdncause 'on/off'\n"
    "or gwinbound update 'code' maxcallerlimit 'value (numeric only)'\n"
    "or gwinbound update 'code' acr 'on/off'\n"
    "or gwinbound update 'gwcode' misscallredial 'on/off'\n"
    "or gwinbound update 'gwcode' nameupdatewithcaller 'on/off'\n";

constexpr Check switchWord{isOnOrOff,
                           "error-gwinbound command use: gwinbound update 'rec/qsig/peertopeer/rfa/ringready/"
                           "dnibasedrouting/handleisdncause/acr/misscallredial/nameupdatewithcaller' 'on/off'"};
constexpr Check limit{isNumeric, "gwinbound update 'code' maxchannel 'value (numeric only)'\n"};
constexpr Check callerPattern{isStripPattern, "Callerstrip Pattern Incorrect... Use (++,--,0-9) ", Check::onExecution};

constexpr Option options[] = {
    {"name", "gwname"},
    {"type", "gwtype"},
    {"param", "gwparam"},
    {"active", "isenable"},
    {"cbr", "isclibaserouting", Label{"CliBaseRouting"}},
    {"gwout", "outboundgroupgw", resetsToNull},
    {"cuttime", "cuttime", as::integer, numeric, resetsTo("0")},
    {"numberstrip", "numberstrip", stripPattern, resetsToNull},
    {"callerstrip", "callerstrip", callerPattern, resetsToNull},
    {"gatewaydid", "did", resetsTo("")},
    {"maxchannel", "maxchannel", as::integer, limit},
    {"maxcallerlimit", "maxcallerdigit", as::integer, limit},
    {"codec", "codec", resetsTo("")},
    {"customdestination", "customdestination", resetsTo("")},
    {"ringbacktone", "ringbacktone", resetsTo("")},
    {"gatewaycontrollercode", "gatewaycontrollercode", knownController, resetsTo("")},
    {"rec", "isrecording", as::onOff, switchWord},
    {"qsig", "qsig", as::onOff, switchWord},
    {"peertopeer", "peertopeer", as::onOff, switchWord},
    {"rfa", "restrictfeatureaccess", as::onOff, switchWord},
    {"ringready", "ringready", as::onOff, switchWord},
    {"dnibasedrouting", "dnibasedrouting", as::onOff, switchWord},
    {"handleisdncause", "handleisdncause", as::onOff, switchWord},
    {"acr", "anonymous_call_rejection", as::onOff, switchWord},
    {"misscallredial", "misscallredial", as::onOff, switchWord},
    {"nameupdatewithcaller", "namereplacewithcaller", as::onOff, switchWord},
};

// An option whose value is a comma-separated list of another table's keys.
struct ListOption {
    std::string_view word;
    SqlText column;
    KeyedTable names;
    std::string_view noneFound;
    // Where a `reset` that finds no gateway has a reply of its own.
    std::string_view notReset;
};

constexpr ListOption listOptions[] = {
    {"inboundcos", "inboundcos", tables::inboundClasses, "does not exsist",
     "Issue: at updating inboundcos for inbound gateway\n"},
    {"gwgroup", "outboundgroupgw", tables::gatewayGroups, " does not exsist"},
};

std::string inboundGatewayUpdate(Sql& db, std::string_view code, const Option& option, std::string_view value) {
    if (isOneOf(option.word, {"active", "cbr"}) && !isOneOf(value, {"true", "false"})) {
        return fmt::format("-error invalid command update: {} for {} {}\n", code, option.word, value);
    }
    if (const auto refusal = option.refusalOnExecution(db, value)) {
        return *refusal;
    }
    const bool changed = option.store(db, inboundGateways, code, value);
    if (changed && isOneOf(option.word, {"active", "param"})) {
        executeCommand({"reloadacl"});
    }
    return fmt::format("{}update inbound gateway: {} {} ->{}\n", changed ? "" : "Fail ", code, option.label, value);
}

std::string inboundGatewayTenantUpdate(Sql& db, std::string_view code, std::string_view tenant) {
    const auto id = storedTenant(db, tenant);
    if (!id) {
        return fmt::format("tenant: {} does not exists\n", tenant);
    }
    const bool changed = inboundGateways.set(db, code, "tenantcode", *id);
    return fmt::format("{} tenant: {} at inbound gateway: {}\n", changed ? "successfully updated" : "error- updating",
                       tenant, code);
}

std::vector<std::string> knownItems(Sql& db, const KeyedTable& names, std::string_view list) {
    std::vector<std::string> items;
    for (const std::string& piece : split(list, ',')) {
        if (std::string item = trim(piece); names.has(db, item)) {
            items.push_back(std::move(item));
        }
    }
    return items;
}

std::string inboundGatewayInboundCosUpdate(Sql& db, std::string_view code, const ListOption& option,
                                           std::string_view value) {
    const bool resets = isReset(value);
    std::string list;
    if (!resets) {
        const auto items = knownItems(db, option.names, value);
        if (items.empty()) {
            return fmt::format("invalid gwoutbound ->{}{}\n", value, option.noneFound);
        }
        list = join(items, ",");
    }
    if (inboundGateways.set(db, code, option.column, list)) {
        return fmt::format("update inbound gateway= {}  {} -> {}\n", code, option.word, resets ? value : list);
    }
    if (resets && !option.notReset.empty()) {
        return std::string(option.notReset);
    }
    return fmt::format("Error at {} gateway= {} update\n", option.word, code);
}

std::string inboundGatewayOutboundCosUpdate(Sql& db, std::string_view code, std::string_view cos) {
    if (!inboundGateways.has(db, code)) {
        return fmt::format("inbound gateway = {} does not exists", code);
    }
    if (!isReset(cos) && !tables::outboundClasses.has(db, cos)) {
        return fmt::format("outboundcos = {} does not exists", cos);
    }
    if (!inboundGateways.set(db, code, "outboundcos", emptyOnReset(cos))) {
        return "Issue at updating outboundcos for inbound gateway";
    }
    return fmt::format("outboundcos = {} updated successfully for inbound gateway code = {}", cos, code);
}

}  // namespace

std::string inboundGateway::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    const std::string& code = words[2];
    const std::string& value = words[4];
    if (words.is(3, "tenant")) {
        return change({.log = "Error at inboundGatewayTenantUpdate: ", .reply = "\n"},
                      [&](Sql& db) { return inboundGatewayTenantUpdate(db, code, value); });
    }
    if (const ListOption* list = findWord(listOptions, words[3])) {
        return change({.log = "Error at inboundGatewayInboundCosUpdate: ", .reply = "\n"},
                      [&](Sql& db) { return inboundGatewayInboundCosUpdate(db, code, *list, value); });
    }
    if (words.is(3, "outboundcos")) {
        return change({.log = "Exception at inboundGatewayOutboundCosUpdate Error: "},
                      [&](Sql& db) { return inboundGatewayOutboundCosUpdate(db, code, value); });
    }
    // A value is checked for its option in any case, but only the option in lower case is carried out.
    const Option* option = findWord(options, words[3]);
    if (const auto refusal = option ? option->refusalBeforeQueueing(value) : std::nullopt) {
        return *refusal;
    }
    if (!option || option->word != words[3]) {
        return istrelvon ? std::string(queueMarker)
                         : fmt::format("-error invalid command update: {} for {} ->{}\n", code, words[3], value);
    }
    const Failure failure{.log = "Exception at inboundGatewayUpdate Error:",
                          .reply = fmt::format("-Err update gateway:{} for type:{}\n", code, option->label)};
    return change(failure, [&](Sql& db) { return inboundGatewayUpdate(db, code, *option, value); });
}

}  // namespace trelvon
