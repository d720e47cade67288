#include "core/kit.h"
#include "ivr/autoattendant.h"
#include "ivr/modules.h"

namespace trelvon {
namespace {

using attendant::settings;

// The routing rows of other kinds of number are out of reach.
constexpr KeyedTable attendantRouting{
    "pbx.didmapping", "ext_number",
    "ext_number IN (SELECT extension FROM pbx.extensions WHERE extension_type = 'autoattendant')"};

constexpr char updateUsage[] =
    "error autoattendant command use : autoattendant update 'number' transfer 'day/night' 'digit(0-9)/operator' 'transfer-number/reset'\n"
    "or autoattendant update 'number' desc accesscode 'enter-description/reset'\n"
    "or autoattendant update 'number' file welcome 'file-path/reset'\n"
    "or autoattendant update 'number' file intro 'file-path/reset'\n"
    "or autoattendant update 'number' file noinput'file-path/reset'\n"
    "or autoattendant update 'number' file invalid 'file-path/reset'\n"
    "or autoattendant update 'number' maxretry 'retry-value/reset'\n"
    "or autoattendant update 'number' maxinput 'maxinput-value/reset'\n"
    "or autoattendant update 'number' file maxretry 'file-path/reset\n"
    "or autoattendant update 'number' operator 'ext-number'\n"
    "or autoattendant update 'number' waittime 'time (in ms)'\n"
    "or autoattendant update 'number' did 'did-number/reset'\n"
    "or autoattendant update 'number' dod 'dod-number/reset'\n"
    "or autoattendant update 'number' deftxfrnight 'transfer-number'\n"
    "or autoattendant update 'number' deftxfrday 'transfer-number'\n"
    "or autoattendant update 'number' ivr 'on/off'\n"
    "or autoattendant update 'number' set parent\n"
    "or autoattendant update 'number' reset parent\n"
    "or autoattendant update 'number' desc zero 'enter-description/reset'\n"
    "or autoattendant update 'number' desc one 'enter-description/reset'\n"
    "or autoattendant update 'number' desc two 'enter-description/reset'\n"
    "or autoattendant update 'number' desc three 'enter-description/reset'\n"
    "or autoattendant update 'number' desc four 'enter-description/reset'\n"
    "or autoattendant update 'number' desc five 'enter-description/reset'\n"
    "or autoattendant update 'number' desc six 'enter-description/reset'\n"
    "or autoattendant update 'number' desc seven 'enter-description/reset'\n"
    "or autoattendant update 'number' desc eight 'enter-description/reset'\n"
    "or autoattendant update 'number' desc nine 'enter-description/reset'\n"
    "or autoattendant update 'number' calltype 'value/reset'\n"
    "or autoattendant update 'number' onstar 'value/reset'\n"
    "or autoattendant update 'number' onhash 'value/reset'\n"
    "or autoattendant update 'number' onstar_desc 'value/reset'\n"
    "or autoattendant update 'number' onhash_desc 'value/reset'\n";

constexpr char fileUsage[] =
    "error autoattendant command use : autoattendant update 'number' file welcome 'file-path/reset'\n"
    "or autoattendant update 'number' file intro 'file-path/reset'\n"
    "or autoattendant update 'number' file noinput'file-path/reset'\n"
    "or autoattendant update 'number' file invalid 'file-path/reset'\n"
    "or autoattendant update 'number' file maxretry 'file-path/reset\n";

constexpr char descUsage[] =
    "error autoattendant command use : autoattendant update 'number' desc accesscode 'enter-description/reset'\n"
    "or autoattendant update 'number' desc zero 'enter-description/reset'\n"
    "or autoattendant update 'number' desc one 'enter-description/reset'\n"
    "or autoattendant update 'number' desc two 'enter-description/reset'\n"
    "or autoattendant update 'number' desc three 'enter-description/reset'\n"
    "or autoattendant update 'number' desc four 'enter-description/reset'\n"
    "or autoattendant update 'number' desc five 'enter-description/reset'\n"
    "or autoattendant update 'number' desc six 'enter-description/reset'\n"
    "or autoattendant update 'number' desc seven 'enter-description/reset'\n"
    "or autoattendant update 'number' desc eight 'enter-description/reset'\n"
    "or autoattendant update 'number' desc nine 'enter-description/reset'\n";

constexpr char transferUsage[] =
    "error autoattendant command use : autoattendant update 'number' transfer 'day/night' 'digit(0-9)/operator' 'transfer-number/reset'\n";
constexpr char badDayKey[] =
    "Error invalid command use autoattendant update 'number' transfer 'day' 'type(0-9)/opeartor' transfer-number\n";
constexpr char badNightKey[] =
    "Error invalid command use autoattendant update 'number' transfer 'night' 'type(0-9)/opeartor' 'transfer-number/reset'\n";
constexpr char badPeriod[] =
    "-invalid command use autoattendant update 'number' transfer 'day/night' 'type(0-9)/opeartor' 'transfer-number/reset'\n"
    "or autoattendent update 'number' did 'did_number/reset'\n"
    "or autoattendent update 'number' calltype 'value/reset'\n";

// The answer to an unknown sub-command.
std::string unknownWordUsage() {
    std::string usage = replaceAll(updateUsage, "noinput'", "noinput '");
    usage = replaceAll(usage, " set parent", " 'set parent'");
    usage = replaceAll(usage, " reset parent", " 'reset parent'");
    return replaceAll(usage, "desc five", "desc  five");
}

constexpr Reset clears = resetsTo("");

// `file` and `desc` take any of these words, not only their own.
constexpr Option fields[] = {
    {"welcome", "welcomefile", clears, Label{"file welcome"}},
    {"intro", "introfile", clears, Label{"file intro"}},
    {"noinput", "noinputfilename", clears, Label{"file noinput"}},
    {"invalid", "invalidfilename", clears, Label{"file invalid"}},
    {"maxretry", "maxretryfilename", clears, Label{"file maxretry"}},
    {"accesscode", "access_desc", clears, Label{"desc accesscode"}},
    {"zero", "onzero_desc", clears, Label{"desc zero"}},
    {"one", "onone_desc", clears, Label{"desc one"}},
    {"two", "ontwo_desc", clears, Label{"desc two"}},
    {"three", "onthree_desc", clears, Label{"desc three"}},
    {"four", "onfour_desc", clears, Label{"desc four"}},
    {"five", "onfive_desc", clears, Label{"desc five"}},
    {"six", "onsix_desc", clears, Label{"desc six"}},
    {"seven", "onseven_desc", clears, Label{"desc seven"}},
    {"eight", "oneight_desc", clears, Label{"desc eight"}},
    {"nine", "onnine_desc", clears, Label{"desc nine"}},
    {"onstar", "onstar", clears, Label{"Star"}},
    {"onhash", "onhash", clears, Label{"Hash"}},
    {"onstar_desc", "onstar_desc", clears, Label{"Star_Desc"}},
    {"onhash_desc", "onhash_desc", clears, Label{"Hash_Desc"}},
    {"operator", "operator", clears},
    {"mxretry", "maxretry", Label{"maxretry"}},
    {"maxinput", "maxinput"},
    {"waittime", "waittime"},
    {"deftxfrnight", "defaultxfrnight"},
    {"deftxfrday", "defaultxfrday"},
    {"ivr", "ivrlanguage", as::onOff},
    {"set", "isparent", Label{""}},
    {"reset", "isparent", Label{""}},
};

bool storeField(Sql& db, std::string_view number, const Option& field, std::string_view value) {
    if (!isOneOf(field.word, {"set", "reset"})) {
        return field.store(db, settings, number, value);
    }
    if (!equalsIgnoreCase(value, "parent")) {
        return false;
    }
    if (isReset(field.word)) {
        return settings.set(db, number, field.column, false);
    }
    return db.execute("UPDATE pbx.autoattendent SET isparent = true, ivr_group = $1 WHERE extension = $2", number,
                      number) > 0;
}

std::string configAutoAttendant(Sql& db, std::string_view number, std::string_view fieldWord, std::string_view value) {
    if (!settings.has(db, number)) {
        return fmt::format("autoattendant: {} does not exists\n", number);
    }
    const Option* field = findWord(fields, fieldWord);
    if (!field) {
        return "error-invalid command\n";
    }
    if (!storeField(db, number, *field, value)) {
        return "\n";
    }
    return fmt::format("autoattendant: {} {}: {} updated successfully\n", number, field->label, value);
}

std::string updateAutoAttendent(Sql& db, const KeyedTable& table, SqlText column, const Words& words) {
    const bool isTransfer = words.is(3, "transfer");
    const std::string& value = words[isTransfer ? 6 : 4];
    const bool changed = table.set(db, words[2], column, emptyOnReset(value));
    return fmt::format("{}AutoAttendant: {} update {} {}:{}\n", changed ? "" : "Fail: ", words[2], words[3],
                       isTransfer ? words[5] + ' ' + words[4] : " ", value);
}

// The workers of the sub-commands. Each reads its own operands.

std::string updateTransfer(Sql& db, const Words& words) {
    if (!words.isOneOf(4, {"day", "night"})) {
        return badPeriod;
    }
    const bool byDay = words.is(4, "day");
    const attendant::Key* key = findWord(attendant::keys, words[5], Case::exact);
    if (!key) {
        return byDay ? badDayKey : badNightKey;
    }
    return updateAutoAttendent(db, settings, byDay ? key->day : key->night, words);
}

std::string updateOutsideNumber(Sql& db, const Words& words) {
    if (!words.is(3, "did")) {
        return updateAutoAttendent(db, attendantRouting, "dod_number", words);
    }
    const NumberLock lock(db, words[2]);
    const auto give = [&] { return updateAutoAttendent(db, attendantRouting, "did_number", words); };
    // Only an auto attendant can be given one this way; any other number answers as it always has.
    return attendantRouting.has(db, words[2]) ? giveDidUnlessHeld(db, words[4], give, words[2]) : give();
}

std::string updateCallType(Sql& db, const Words& words) {
    return updateAutoAttendent(db, settings, "call_type", words);
}

std::string configDescription(Sql& db, const Words& words) {
    return configAutoAttendant(db, words[2], words[4], words.rest(5));
}

std::string configFile(Sql& db, const Words& words) {
    return configAutoAttendant(db, words[2], words[4], words[5]);
}

// Among the fields, `maxretry` is the prompt and `mxretry` the count.
std::string configLimit(Sql& db, const Words& words) {
    return configAutoAttendant(db, words[2], words.is(3, "maxretry") ? "mxretry" : "maxinput",
                               isReset(words[4]) ? "0" : words[4]);
}

std::string configStarOrHash(Sql& db, const Words& words) {
    return configAutoAttendant(db, words[2], words[3], emptyOnReset(words[4]));
}

std::string configAsTyped(Sql& db, const Words& words) {
    return configAutoAttendant(db, words[2], words[3], words[4]);
}

template <std::size_t count>
bool hasWords(const Words& words) {
    return words.size() >= count;
}

template <bool (*accepts)(std::string_view)>
bool valueThat(const Words& words) {
    return accepts(words[4]);
}

bool isNumericOrReset(std::string_view typed) {
    return isNumeric(typed) || isReset(typed);
}

bool setsOrResets(const Words& words) {
    return words.isOneOf(3, {"set", "reset"});
}

struct Work {
    std::string (*run)(Sql& db, const Words& words);
    std::string_view failureLog;
    std::string_view failureReply;
};

constexpr Work ofRouting(decltype(Work::run) run) {
    return {run, "Exception at updateAutoAttendant Error:", ""};
}

constexpr Work ofField(decltype(Work::run) run) {
    return {run, "Exception at configAutoAttendant Error: ", "\n"};
}

struct SubCommand {
    std::string_view word;
    Work work;
    bool (*accepts)(const Words& words) = nullptr;
    std::string_view refusal;  // {} is the sub-command as typed
};

constexpr SubCommand subCommands[] = {
    {"transfer", ofRouting(updateTransfer), hasWords<7>, transferUsage},
    {"did", ofRouting(updateOutsideNumber), valueThat<isDidWord>, "error {}: value should be numeric/reset"},
    {"dod", ofRouting(updateOutsideNumber), valueThat<isDidWord>, "error {}: value should be numeric/reset"},
    {"desc", ofField(configDescription), hasWords<6>, descUsage},
    {"file", ofField(configFile), hasWords<6>, fileUsage},
    {"maxretry", ofField(configLimit), valueThat<isNumericOrReset>, "error maxretry: value should be numeric/reset"},
    {"maxinput", ofField(configLimit), valueThat<isNumericOrReset>, "error maxinput: value should be numeric/reset"},
    {"onstar", ofField(configStarOrHash)},
    {"onhash", ofField(configStarOrHash)},
    {"onstar_desc", ofField(configStarOrHash)},
    {"onhash_desc", ofField(configStarOrHash)},
    {"operator", ofField(configAsTyped), valueThat<isNumeric>, "error operator: value should be numeric"},
    {"waittime", ofField(configAsTyped), valueThat<isNumeric>, "error waittime: value should be numeric"},
    {"deftxfrnight", ofField(configAsTyped), valueThat<isNumeric>, "error deftxfrnight: value should be numeric"},
    {"deftxfrday", ofField(configAsTyped), valueThat<isNumeric>, "error deftxfrday: value should be numeric"},
    {"ivr", ofField(configAsTyped), valueThat<isOnOrOff>,
     "error autoattendant command use: autoattendant update 'number' ivr 'on/off'"},
};

constexpr SubCommand parent{"parent", ofField(configAsTyped), setsOrResets,
                            "error autoattendant command use: autoattendant update 'number' 'set parent'"};
constexpr SubCommand callType{"calltype", ofRouting(updateCallType)};

// `parent` stands behind its verb, and is recognised before `calltype`.
const SubCommand* subCommandOf(const Words& words) {
    if (const SubCommand* found = findWord(subCommands, words[3])) {
        return found;
    }
    if (words.is(4, parent.word)) {
        return &parent;
    }
    return words.is(3, callType.word) ? &callType : nullptr;
}

}  // namespace

std::string autoattendant::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    const SubCommand* subCommand = subCommandOf(words);
    if (!subCommand) {
        return unknownWordUsage();
    }
    if (subCommand->accepts && !subCommand->accepts(words)) {
        return fmt::format(fmt::runtime(subCommand->refusal), words[3]);
    }
    const Work& work = subCommand->work;
    const Failure failure{.log = std::string(work.failureLog),
                          .reply = std::string(work.failureReply),
                          .verbLog = "Exception at autoattendant update Error:"};
    return change(failure, [&](Sql& db) { return work.run(db, words); });
}

}  // namespace trelvon
