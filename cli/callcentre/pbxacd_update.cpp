#include "callcentre/common.h"
#include "callcentre/modules.h"
#include "core/switch_console.h"

namespace trelvon {
namespace {

using callcentre::fifoAcds;

constexpr char updateUsage[] =
    "error-pbxacd command use: pbxacd update 'acdnum' queue 'queue/reset'\n"
    "or pbxacd update 'acdnum' add member 'member'\n"
    "or pbxacd update 'acdnum' delete member 'member'\n"
    "or pbxacd update 'acdnum' failover 'number/reset'\n"
    "or pbxacd update 'acdnum' vm 'on/off'\n"
    "or pbxacd update 'acdnum' nbhmessage 'value/reset'\n"
    "or pbxacd update 'acdnum' nbhapp 'value/reset'\n"
    "or pbxacd update 'acdnum' nbhdata 'value/reset'\n"
    "or pbxacd update 'acdnum' maxwaittime 'time (in sec)'\n"
    "or pbxacd update 'acdnum' wellcomegreeting 'value/reset'\n"
    "or pbxacd update 'acdnum' rec 'on/off'\n"
    "or pbxacd update 'acdnum' strategy 'ringall/roundrobin'\n";

SqlValue asStrategy(std::string_view typed) {
    return equalsIgnoreCase(typed, "ringall") ? "ring-all" : "round-robin";
}

constexpr Check switchWord{isOnOrOff,
                           "error-pbxacd update 'acdnum' vm 'on/off'\nor pbxacd update 'acdnum' rec 'on/off'\n"};
constexpr Check knownStrategy{[](std::string_view typed) { return isOneOf(typed, {"ringall", "roundrobin"}); },
                              "error-pbxacd update 'acdnum' strategy 'ringall/roundrobin'\n"};

// The two with a label have replies of their own.
constexpr Option options[] = {
    {"queue", "data", resetsTo(""), Label{"Queue"}},
    {"failover", "failover", resetsTo(""), Label{"Failover"}},
    {"vm", "voicemail", as::onOff, switchWord},
    {"nbhmessage", "wavfilename", resetsTo("")},
    {"nbhapp", "nonworkingapp", resetsTo("")},
    {"nbhdata", "nonworkingdata", resetsTo("")},
    {"maxwaittime", "timeoutinsecond", Check{isNumeric, "error-maxwaittime should be numeric"}},
    {"wellcomegreeting", "welcomegreeting", resetsTo("")},
    {"rec", "record", as::onOff, switchWord},
    {"strategy", "strategy", asStrategy, knownStrategy},
};

std::string pbxacdLabelledUpdate(Sql& db, std::string_view number, const Option& option, std::string_view value) {
    if (!option.store(db, fifoAcds, number, value)) {
        return fmt::format("Issue at updating {0} at pbxacd = {1} check if pbxacd = {1} exists or not\n", option.label,
                           number);
    }
    return fmt::format("{} = {} updated at pbxacd = {}\n", option.label, value, number);
}

std::string pbxacdUpdate(Sql& db, std::string_view number, const Option& option, const Words& words) {
    if (!option.store(db, fifoAcds, number, words[4])) {
        return fmt::format("Issue at pbxacd update check if {} exists or not\n", number);
    }
    return fmt::format("{}: {} updated at pbxacd = {}\n", words[3], words[4], number);
}

struct MemberAction {
    std::string_view word;
    std::string_view consoleWord;
    std::string_view done;
};

constexpr MemberAction memberActions[] = {{"add", "add", "added"}, {"delete", "del", "deleted"}};

std::string pbxacdMemberUpdate(Sql& db, std::string_view number, const MemberAction& action, std::string_view member) {
    const auto queue = fifoAcds.get(db, number, "data");
    if (!queue) {
        return fmt::format("pbxacd = {} does not exists\n", number);
    }
    if (queue->empty()) {
        return fmt::format("Cannot {} Member as Queue is not defined for pbxacd = {}\n", action.word, number);
    }
    if (!executeCommand({"fifo_member {} {} user/{}", action.consoleWord, *queue, member}).succeeded()) {
        return "\n";
    }
    return fmt::format("Member {} at pbxacd = {}\n", action.done, number);
}

Failure failureAt(std::string_view subject) {
    return {.log = fmt::format("Exception at pbxacd{}Update Error: ", subject), .reply = "\n"};
}

std::string updateOption(Sql& db, std::string_view number, const Option& option, const Words& words) {
    if (option.label != option.word) {
        return attemptSql(failureAt(option.label), [&] { return pbxacdLabelledUpdate(db, number, option, words[4]); });
    }
    return attemptSql(failureAt(""), [&] { return pbxacdUpdate(db, number, option, words); });
}

}  // namespace

std::string PbxAcd::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    const Numbers numbers(words[2]);
    if (numbers.isMalformed()) {
        return "error-extension number range should be numeric";
    }
    const Failure failure{.log = "Exception at update Error: "};
    if (const Option* option = findWord(options, words[3])) {
        if (const auto refusal = option->refusalBeforeQueueing(words[4])) {
            return *refusal;
        }
        return changeEach(numbers, failure,
                          [&](Sql& db, const std::string& number) { return updateOption(db, number, *option, words); });
    }
    const MemberAction* action = findWord(memberActions, words[3]);
    if (!action || !words.is(4, "member") || words.size() < 6) {
        return change(failure, [](Sql& /*db*/) { return replaceAll(updateUsage, "'time (in sec)'", "'value'"); });
    }
    return changeEach(numbers, failure, [&](Sql& db, const std::string& number) {
        return attemptSql(failureAt("Member"), [&] { return pbxacdMemberUpdate(db, number, *action, words[5]); });
    });
}

}  // namespace trelvon
