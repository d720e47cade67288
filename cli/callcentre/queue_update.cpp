#include "callcentre/common.h"
#include "callcentre/modules.h"

namespace trelvon {
namespace {

using callcentre::queues;

constexpr char updateUsage[] =
    "error-queue command use: queue update 'id' strategy 'value/reset'\n"
    "or queue update 'id' moh 'path/reset'\n"
    "or queue update 'id' rec 'on/off'\n"
    "or queue update 'id' timebasescore 'value'\n"
    "or queue update 'id' waittime 'time'\n"
    "or queue update 'id' waittimenoagent 'time'\n"
    "or queue update 'id' waittimenoagentreached 'time'\n"
    "or queue update 'id' tier 'on/off'\n"
    "or queue update 'id'  tierwait 'time (sec)'\n"
    "or queue update 'id' tiernoagentnowait 'on/off'\n"
    "or queue update 'id' discardabdafter 'value'\n"
    "or queue update 'id' agentrbt 'on/off'\n"
    "or queue update 'id' allowpickup 'on/off'\n"
    "or queue update 'id' abdresumeallow 'on/off'\n"
    "or queue update 'id' extension 'ext-number'\n"
    "or queue update 'id' dialactive 'on/off'\n"
    "or queue update 'id' transfermode 'ring/answer'\n"
    "or queue update 'id' paceratio 'value (i.e 00.00)'\n"
    "or queue update 'id' fromtime 'time'\n"
    "or queue update 'id' endtime 'time'\n"
    "or queue update 'id' nbhmode 'hangup/transfer'\n"
    "or queue update 'id' nbhtransfer 'transfer-number'\n"
    "or queue update 'id' callerid 'caller-id/reset'\n"
    "or queue update 'id' greetingmsg 'greeting-message/reset'\n"
    "or queue update 'id' nbhmessage 'nbh-message/reset'\n"
    "or queue update 'id' queuemessage 'queue-message/reset'\n"
    "or queue update 'id' nbh 'on/off'\n"
    "or queue update 'id' callwaittime 'enter time'\n"
    "or queue update 'id' dispositionurl 'enter url/type reset'\n"
    "or queue update 'id' day 'day/day-range (sun=1)' 'on/off'\n"
    "or queue update 'id' callback 'path/reset'\n"
    "or queue update 'id' sendsms 'on/off'\n"
    "or queue update 'id' textsms 'enter sms/reset'\n"
    "or queue update 'id' description 'description/reset'\n"
    "or queue update 'id' playposition 'on/off'\n"
    "or queue update 'id' noagentmessage 'value/reset'\n"
    "or queue update 'id' nowaitnoidleagent 'on/off'\n"
    "or queue update 'id' thirdpartyurl 'thirdpartyurl/reset'\n"
    "or queue update 'id' gateway 'gatewaycode'\n"
    "or queue update 'id' queuetype 'inbound/outbound/reset'\n";

std::string unknownKeywordUsage() {
    constexpr std::pair<std::string_view, std::string_view> differences[] = {
        {"strategy 'value/reset'", "strategy 'value'"},    {"nbh 'on/off'", "nbh 'queue-message'"},
        {"'enter url/type reset'", "'enter url'"},         {"'gatewaycode'", "'gatewaycode"},
        {"'inbound/outbound/reset'", "'inbound/outbound"},
    };
    std::string usage = withoutLinesHolding(updateUsage, {" sendsms ", " textsms ", " thirdpartyurl "});
    for (const auto& [from, to] : differences) {
        usage = replaceAll(usage, from, to);
    }
    return usage;
}

constexpr char strategyUsage[] =
    "error-queue command use: queue update 'id' 'strategy' 'ra' for ring all\n"
    "or queue update 'id' strategy 'lia' for longest idle agent\n"
    "or queue update 'id' strategy 'rr' for round robin\n"
    "or queue update 'id' strategy 'td' for top down\n"
    "or queue update 'id' strategy 'random' for random\n"
    "or queue update 'id' strategy 'awlt' for agent with least talk time\n"
    "or queue update 'id' strategy 'awfc' for agent with fewest call\n"
    "or queue update 'id' strategy 'ao' for sequentially by agent order\n"
    "or queue update 'id' strategy 'rp' for ring progressively\n"
    "or queue update 'id' strategy 'reset'";

struct Strategy {
    std::string_view word;
    std::string_view stored;
};

constexpr Strategy strategies[] = {
    {"ra", "ring-all"},
    {"lia", "longest-idle-agent"},
    {"rr", "round-robin"},
    {"td", "top-down"},
    {"random", "random"},
    {"awlt", "agent-with-least-talk-time"},
    {"awfc", "agent-with-fewest-calls"},
    {"ao", "sequentially-by-agent-order"},
    {"rp", "ring-progressively"},
};

SqlValue asStrategy(std::string_view typed) {
    return findWord(strategies, typed)->stored;
}

// Of both modes, the first word is 0 and the second 1.
SqlValue asMode(std::string_view typed) {
    return isOneOf(typed, {"ring", "hangup"}) ? 0 : 1;
}

// At least two digits, and at most one point, which stands between digits.
bool isPaceRatio(std::string_view typed) {
    const auto halves = splitKeepingEmpty(typed, '.');
    return typed.size() >= 2 && halves.size() <= 2 && consistsOf(halves.front(), decimalDigits) &&
           consistsOf(halves.back(), decimalDigits);
}

constexpr Check switchWord{isOnOrOff, "error-queue command use: queue update 'id' {option} 'on/off'"};
constexpr Check transferMode{[](std::string_view typed) { return isOneOf(typed, {"ring", "answer"}); },
                             "error-queue command use: queue update 'id' transfermode 'ring/answer'"};
constexpr Check nbhMode{[](std::string_view typed) { return isOneOf(typed, {"hangup", "transfer"}); },
                        "error-queue command use: queue update 'id' nbhmode 'hangup/transfer'"};
constexpr Check paceRatio{isPaceRatio, "error-paceratio should be numeric with or without decimal (i.e 00/00.00)"};
constexpr Check knownStrategy{[](std::string_view typed) { return findWord(strategies, typed) != nullptr; },
                              strategyUsage, Check::onExecution};
constexpr Check queueType{[](std::string_view typed) { return isOneOf(typed, {"inbound", "outbound"}); },
                          "Invalid value; enter inbound/outbound only", Check::onExecution};

constexpr Option options[] = {
    {"strategy", "strategy", asStrategy, knownStrategy, resetsTo("")},
    {"moh", "moh_sound", resetsTo("")},
    {"rec", "record", as::onOff, switchWord},
    {"timebasescore", "time_base_score"},
    {"waittime", "max_wait_time", as::integer},
    {"waittimenoagent", "max_wait_time_with_no_agent", as::integer},
    {"waittimenoagentreached", "max_wait_time_with_no_agent_time_reached", as::integer},
    {"tier", "tier_rules_apply", as::onOff, switchWord},
    {"tierwait", "tier_rule_wait_second", as::integer},
    {"tiernoagentnowait", "tier_rule_no_agent_no_wait", as::onOff, switchWord},
    {"discardabdafter", "discard_abandoned_after", as::integer},
    {"agentrbt", "rbtonagenttrying", as::onOff, switchWord},
    {"allowpickup", "allowpickupcall", as::onOff, switchWord},
    {"abdresumeallow", "abandoned_resume_allowed", as::onOff, switchWord},
    {"extension", "extension"},
    {"dialactive", "dialingactive", as::onOff, switchWord},
    {"transfermode", "transfermode", asMode, transferMode},
    {"paceratio", "paceratio", paceRatio},
    {"fromtime", "fromtime"},
    {"endtime", "totime"},
    {"nbhmode", "nbhcall_mode", asMode, nbhMode},
    {"nbhtransfer", "dialoutnum"},
    {"callerid", "clidialout", resetsTo("")},
    {"greetingmsg", "greetingmessage", restOfLine, resetsTo("")},
    {"nbhmessage", "nbhmessage", restOfLine, resetsTo("")},
    {"queuemessage", "queuemessage", restOfLine, resetsTo("")},
    {"nbh", "isdialingnbh", as::onOff, switchWord},
    {"callwaittime", "callattendwaittime", Check{isNumeric, "error-callwaittime should be numeric"}},
    {"dispositionurl", "dispositionurl", resetsTo("")},
    {"callback", "callbackmessage", restOfLine, resetsTo("")},
    {"sendsms", "sendsms", as::onOff, switchWord},
    {"textsms", "smstext", restOfLine, resetsTo("")},
    {"description", "description", resetsTo("")},
    {"playposition", "isplayposition", as::onOff, switchWord},
    {"noagentmessage", "noagentmessage", resetsTo("")},
    {"nowaitnoidleagent", "nowait_noidleagent", as::onOff, switchWord},
    {"thirdpartyurl", "thirdpartyurl", resetsTo("")},
    {"queuetype", "queue_type", queueType, resetsTo("")},
};

struct Day {
    std::string_view name;
    SqlText column;
};

// Sunday is day 1.
constexpr Day week[] = {
    {"sun", "dsun"}, {"mon", "dmon"}, {"tue", "dtue"}, {"wed", "dwed"},
    {"thu", "dthu"}, {"fri", "dfri"}, {"sat", "dsat"},
};

std::string noSuchQueue(std::string_view name) {
    return fmt::format("queue: {} does not exists\n", name);
}

std::string queueUpdate(Sql& apps, const Option& option, const Words& words) {
    const std::string& name = words[2];
    const std::string value = option.valueIn(words);
    if (!queues.has(apps, name)) {
        return noSuchQueue(name);
    }
    if (const auto refusal = option.refusalOnExecution(apps, value)) {
        return *refusal;
    }
    if (!option.store(apps, queues, name, value)) {
        return "\n";
    }
    return fmt::format("queue: {} {} updated successfully\n", name, words[3]);
}

std::string updateQueueDay(Sql& apps, std::string_view name, int number, std::string_view state) {
    const Day& day = week[number - 1];
    if (!queues.has(apps, name)) {
        return noSuchQueue(name);
    }
    if (!queues.set(apps, name, day.column, isOn(state) ? number : 0)) {
        return "\n";
    }
    return fmt::format("{} --> {} updated successfully at queue : {}\n", day.name, state, name);
}

std::string updateQueueDays(Sql& apps, const Words& words) {
    const Numbers days(words[4], {.largeBounds = true});
    const auto first = parseLong(days.isRange() ? days.pieces()[0] : words[4]);
    const auto last = parseLong(days.isRange() ? days.pieces()[1] : words[4]);
    if (!first || !last || *first < 1 || *last > std::ssize(week)) {
        return "error-(day/day-range) should be numeric between 1-7 (sun=1)";
    }
    const Failure failure{.log = "Exception at updateQueueDay : ",
                          .reply = "\n",
                          .verbLog = "Exception at updateQueueDay Error: ",
                          .verbReply = "\n"};
    return days.each([&](const std::string& day) {
        return attempt(failure, [&] { return updateQueueDay(apps, words[2], toInt(day), words[5]); });
    });
}

std::string updateQueueGateway(Sql& db, Sql& apps, std::string_view name, std::string_view code) {
    const auto id = tables::gateways.get(db, code, "id");
    if (!id) {
        return fmt::format("no selected gateway {} found\n", code);
    }
    const bool changed = queues.set(apps, name, "gatewayid", *id);
    return fmt::format("queue:{} update gateway {} {}\n", name, code,
                       changed ? "sucessfully" : "has been failed to update");
}

}  // namespace

std::string queueMaster::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    if (words.is(3, "day")) {
        if (words.size() < 6) {
            return "error-queue command use: queue update 'id' day 'day/day-range (sun=1)' 'on/off'";
        }
        return change(On::apps, {.log = "Exception at queueMaster Error:"},
                      [&](Sql& apps) { return updateQueueDays(apps, words); });
    }
    if (words.is(3, "gateway")) {
        const Failure failure{
            .log = fmt::format("Exception at updateQueueGateway : for queue {} value {}", words[2], words[4]),
            .reply = "\n"};
        return change(failure, [&](Sql& db) {
            Sql apps = _objapp.gettavroAppsConnection();
            return updateQueueGateway(db, apps, words[2], words[4]);
        });
    }
    const Option* option = findWord(options, words[3]);
    if (!option) {
        return unknownKeywordUsage();
    }
    if (const auto refusal = option->refusalBeforeQueueing(words[4])) {
        return *refusal;
    }
    return change(On::apps, {.log = "Exception queueUpdate() Error:", .reply = "\n"},
                  [&](Sql& apps) { return queueUpdate(apps, *option, words); });
}

}  // namespace trelvon
