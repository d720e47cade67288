#include "core/kit.h"
#include "trunks/gateways.h"
#include "trunks/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable rules{"pbx.dnibasedrouting", "code"};

constexpr char updateUsage[] =
    "error-dnibasedrouting command use: dnibasedrouting update 'code' ext 'extension-number'\n"
    "or dnibasedrouting update 'code' gwcode 'gwcode'\n"
    "or dnibasedrouting update 'code' routingno 'routing-number'\n"
    "or dnibasedrouting update 'code' fromtime 'time'\n"
    "or dnibasedrouting update 'code' totime 'time'\n";

constexpr Option options[] = {
    {"routingno", "routingno"},
    {"fromtime", "fromtime"},
    {"totime", "totime"},
};

// No two rules have the same extension and gateway, so changing either depends on the other.
// The lock of the rules of one extension and gateway, from the check that no other rule has them to the write.
CheckLock pairLock(Sql& db, std::string_view callee, std::string_view gateway) {
    return {db, "pbx.dnibasedrouting.callee,gwinboundgroup", fmt::format("{}\n{}", callee, gateway)};
}

struct PairedOption {
    std::string_view word;
    Option option;
    std::string_view otherWord;
    SqlText otherColumn;
    std::string_view log;
};

constexpr Reference knownGateway{inboundGateways, "gwcode = {value} does not exists"};

constexpr PairedOption pairedOptions[] = {
    {"ext", {"ext", "callee"}, "gwcode", "gwinboundgroup", "Exception at dniRoutingExtUpdate Error: "},
    {"gwcode",
     {"gwcode", "gwinboundgroup", knownGateway},
     "ext",
     "callee",
     "Exception at dniRoutingGwcodeUpdate Error: "},
};

constexpr Cell cells[] = {
    {"%20s %10s\t |", " Code : ", "code"},
    {"%20s %10s\n", " Extension : ", "callee"},
    {"%20s %10s\t |", "GwCode : ", "gwinboundgroup"},
    {"%20s %10s\n", "Routing No. : ", "routingno"},
    {"%19s %s", "Working-Time:", "fromtime", shown::orElse("~")},
    {"%s%s", "-", "totime", shown::orElse("~")},
};

std::string noSuchRule(std::string_view code) {
    return fmt::format("DniBased routing code = {} does not exists", code);
}

std::string ruleUpdated(std::string_view code, std::string_view field, std::string_view value) {
    return fmt::format("{} = {} updated successfully at DniBased routing code = {}", field, value, code);
}

std::string dniRoutingCreate(Sql& db, const Words& words) {
    const std::string& code = words[2];
    const std::string& callee = words[3];
    const std::string& gatewayCode = words[5];
    const CheckLock record(db, rules, code);
    if (rules.has(db, code)) {
        return fmt::format("DniBased routing code = {} already exists", code);
    }
    if (!inboundGateways.has(db, gatewayCode)) {
        return fmt::format("gwcode -> {} does not exists", gatewayCode);
    }
    const CheckLock pair = pairLock(db, callee, gatewayCode);
    if (db.exists("SELECT 1 FROM pbx.dnibasedrouting WHERE callee = $1 AND gwinboundgroup = $2", callee, gatewayCode)) {
        return fmt::format("gwcode -> {} already assigned for ext -> {}", gatewayCode, callee);
    }
    if (db.execute("INSERT INTO pbx.dnibasedrouting (code, callee, routingno, gwinboundgroup) VALUES ($1, $2, $3, $4)",
                   code, callee, words[4], gatewayCode) == 0) {
        return "Issue at creating DniBased routing code";
    }
    return fmt::format("DniBased routing code = {} created successfully", code);
}

std::string dniRoutingRead(Sql& db, std::string_view code) {
    if (isAll(code)) {
        return listing({.entry = "%5s) %5s", .whenEmpty = "DniBased routing does not exists"}, rules.keys(db)) + '\n';
    }
    const Rows rows = rules.rows(db, code);
    return (rows.empty() ? noSuchRule(code) : report(cells, rows)) + '\n';
}

std::string dniRoutingPairUpdate(Sql& db, std::string_view code, const PairedOption& half, std::string_view value) {
    const CheckLock record(db, rules, code);
    const auto other = rules.get(db, code, half.otherColumn);
    if (!other) {
        return noSuchRule(code);
    }
    if (const auto refusal = half.option.refusalOnExecution(db, value)) {
        return *refusal;
    }
    const bool changesExtension = half.word == "ext";
    const CheckLock pair = pairLock(db, changesExtension ? value : *other, changesExtension ? *other : value);
    const auto holderOfPair = SqlText::compose("SELECT code FROM pbx.dnibasedrouting WHERE {} = $1 AND {} = $2",
                                               {half.option.column, half.otherColumn});
    if (const auto holder = db.value(holderOfPair, value, *other)) {
        return fmt::format("can't update: {} = {} already exists with {} = {} for DniBased routing code = {}",
                           half.word, value, half.otherWord, *other, *holder);
    }
    if (!half.option.store(db, rules, code, value)) {
        return fmt::format("Issue at updating {} = {} at DniBased routing code = {}", half.word, value, code);
    }
    return ruleUpdated(code, half.word, value);
}

std::string dniRoutingUpdate(Sql& db, std::string_view code, std::string_view field, std::string_view value) {
    const Option* option = findWord(options, field);
    if (!option) {
        return "err- invalid command";
    }
    if (!rules.has(db, code)) {
        return noSuchRule(code);
    }
    return option->store(db, rules, code, value) ? ruleUpdated(code, field, value) : "Issue at DniBased routing update";
}

std::string dniRoutingDelete(Sql& db, std::string_view code) {
    if (!rules.has(db, code)) {
        return noSuchRule(code);
    }
    if (!rules.remove(db, code)) {
        return fmt::format("Issue at deleting DniBased routing code = {}", code);
    }
    return fmt::format("DniBased routing code = {} deleted successfully", code);
}

}  // namespace

std::string DniBasedRouting::create(const Words& words) {
    if (words.size() < 6) {
        return "error-dnibasedrouting command use: dnibasedrouting create 'code' 'ext-number' 'routing-number'"
               " 'gwcode' ";
    }
    const Failure failure{.log = "Exception at dniRoutingCreate Error: ",
                          .verbLog = "Exception at dniRoutingCreate Error:"};
    return change(failure, [&](Sql& db) { return dniRoutingCreate(db, words); });
}

std::string DniBasedRouting::read(const Words& words) {
    if (words.size() < 3) {
        return "error-dnibasedrouting command use: dnibasedrouting read 'code/all'";
    }
    return show({.log = "Exception at dniRoutingRead Error: ", .reply = "\n"},
                [&](Sql& db) { return dniRoutingRead(db, words[2]); });
}

std::string DniBasedRouting::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    if (const PairedOption* half = findWord(pairedOptions, words[3])) {
        return change({.log = std::string(half->log)},
                      [&](Sql& db) { return dniRoutingPairUpdate(db, words[2], *half, words[4]); });
    }
    return change({.log = "Exception at dniRoutingUpdate Error: "},
                  [&](Sql& db) { return dniRoutingUpdate(db, words[2], words[3], words[4]); });
}

std::string DniBasedRouting::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-dnibasedrouting command use: dnibasedrouting delete 'code'";
    }
    return change({.log = "Exception at dniRoutingDelete Error: "},
                  [&](Sql& db) { return dniRoutingDelete(db, words[2]); });
}

}  // namespace trelvon
