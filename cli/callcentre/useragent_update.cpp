#include <algorithm>

#include "callcentre/common.h"
#include "callcentre/modules.h"
#include "core/agent_owners.h"
#include "core/agents.h"

namespace trelvon {
namespace {

using callcenter::agentSet;
using callcentre::isAgentQueue;
using callcentre::switchAgents;

constexpr char updateUsage[] =
    "error-useragent command use: useragent update 'name' maxnoanswer 'time (in sec)'\n"
    "error-useragent command use: useragent update 'name' wraptime 'time (in sec)'\n"
    "error-useragent command use: useragent update 'name' rejectdelaytime 'time (in sec)'\n"
    "error-useragent command use: useragent update 'name' busydelaytime 'time (in sec)'\n"
    "error-useragent command use: useragent update 'name' noanswerdelaytime 'time (in sec)'\n"
    "error-useragent command use: useragent update 'name' contact 'contact-number'\n"
    "error-useragent command use: useragent update 'name' status 'login/logout'\n"
    "error-useragent command use: useragent update 'name' addqueue 'queue-value' level 'value' position 'value'\n"
    "error-useragent command use: useragent update 'name' delqueue 'queue-value'\n"
    "error-useragent command use: useragent update 'name' setqueue 'queue-value' level 'value'\n"
    "error-useragent command use: useragent update 'name' setqueue 'queue-value' position 'value'\n"
    "error-useragent command use: useragent update 'name' calltimeout 'time (in sec)'\n"
    "error-useragent command use: useragent update 'name' contact custom 'calling-url'\n"
    "error-useragent command use: useragent update 'name' callcenter 'on/off'\n";

constexpr char invalidCommand[] = "Err-invalid command";

std::string noSuchAgent(std::string_view name) {
    return fmt::format("agent: {} does not exists\n", name);
}

std::string notUpdated(std::string_view name) {
    return fmt::format("agent: {} not updated\n", name);
}

// A login's agent follows the login's account, which only the login's own commands change, and a number's agent its
// number. Nothing when the agent is neither.
std::optional<std::string> anothersAgent(Sql& apps, std::string_view name) {
    if (isLoginsAgent(apps, name)) {
        objlog.error("The agent {} is a login's, which the login's own commands change", name);
        return notUpdated(name);
    }
    if (isNumbersAgent(apps, name)) {
        objlog.error("The agent {} is a number's, which the number's own commands change", name);
        return notUpdated(name);
    }
    return std::nullopt;
}

// Options

// None when the value is refused.
using Commands = std::vector<ConsoleCommand>;

struct Change {
    std::string_view agent;
    std::string_view key;
    std::string_view value;
    ContactParts contact;
};

ContactParts storedContact(Sql& apps, std::string_view name, std::string failureLog) {
    return splitContact(
        attempt({.log = std::move(failureLog)}, [&] { return switchAgents.get(apps, name, "contact").value_or(""); }));
}

std::string withTimeoutOf(const ContactParts& old, std::string_view dialString) {
    const bool hasNone = old.callTimeout.empty() || old.callTimeout == "0";
    return withCallTimeout(hasNone ? "30" : old.callTimeout, dialString);
}

Commands setTimer(const Change& change) {
    return isNumeric(change.value) ? Commands{agentSet(change.key, change.agent, change.value)} : Commands{};
}

Commands setStatus(const Change& change) {
    if (equalsIgnoreCase(change.value, "login")) {
        return {agentSet(change.key, change.agent, "Available"), agentSet("state", change.agent, "Waiting")};
    }
    return {agentSet(change.key, change.agent, "Logged Out")};
}

Commands setCallTimeout(const Change& change) {
    if (!isNumeric(change.value)) {
        return {};
    }
    return {agentSet(change.key, change.agent, agentContact(change.agent, change.value))};
}

Commands setContactNumber(const Change& change) {
    const auto dialString = gatewayDialString(change.value, change.agent);
    if (!dialString) {
        return {agentSet(change.key, change.agent, change.value)};
    }
    return {callcenter::agentSetContactNumber(change.agent, withTimeoutOf(change.contact, *dialString), change.value)};
}

Commands setMarking(const Change& change) {
    const auto& [seconds, dialString] = change.contact;
    if (!isOnOrOff(change.value) || dialString.empty()) {
        objlog.debug("Error in command");
        return {};
    }
    return {agentSet(change.key, change.agent,
                     isOn(change.value) ? markedContact(seconds, dialString) : withCallTimeout(seconds, dialString))};
}

struct Setting {
    std::string_view word;
    std::string_view key;
    Commands (*commands)(const Change& change);
};

constexpr Setting settings[] = {
    {"maxnoanswer", "max_no_answer", setTimer},
    {"wraptime", "wrap_up_time", setTimer},
    {"rejectdelaytime", "reject_delay_time", setTimer},
    {"busydelaytime", "busy_delay_time", setTimer},
    {"noanswerdelaytime", "no_answer_delay_time", setTimer},
    {"status", "status", setStatus},
    {"calltimeout", "contact", setCallTimeout},
    {"contact", "contact", setContactNumber},
    {"callcenter", "contact", setMarking},
};

// Each change of an agent holds the lock of its name from the check of its owner to the switch's last step, so that no
// other owner takes the name in between.
std::string agentUpdate(Sql& apps, std::string_view name, const Words& words) {
    const CheckLock record(apps, switchAgents, name);
    const ContactParts contact = storedContact(apps, name, "Exception at fetching agent conatct Error: ");
    if (!switchAgents.has(apps, name)) {
        return noSuchAgent(name);
    }
    if (const auto refusal = anothersAgent(apps, name)) {
        return *refusal;
    }
    const Setting* setting = findWord(settings, words[3], Case::exact);
    if (!setting) {
        return invalidCommand;
    }
    const Commands commands = setting->commands({name, setting->key, words[4], contact});
    const auto send = [&](const ConsoleCommand& command) { return executeForAgent(name, command).succeeded(); };
    if (commands.empty() || !std::ranges::all_of(commands, send)) {
        return notUpdated(name);
    }
    return fmt::format("{}: {} update successfully for agent: {}\n", words[3], words[4], name);
}

std::string agentcustomUpdate(Sql& apps, std::string_view name, std::string_view customWord, std::string_view url) {
    const CheckLock record(apps, switchAgents, name);
    if (!switchAgents.has(apps, name)) {
        return noSuchAgent(name);
    }
    if (const auto refusal = anothersAgent(apps, name)) {
        return *refusal;
    }
    const ContactParts contact = storedContact(apps, name, "Exception at calltimeoutvalue  Error: ");
    if (customWord != "custom") {
        return invalidCommand;
    }
    if (!executeCommand(agentSet("contact", name, withTimeoutOf(contact, url))).succeeded()) {
        return notUpdated(name);
    }
    return fmt::format("contact custom: {} update successfully for agent: {}\n", url, name);
}

// Queues. Word 2 is the agent, never a range, and word 4 the queue.

bool isMember(Sql& apps, const Words& words) {
    try {
        return isAgentQueue(apps, words[4], words[2]);
    } catch (const SqlError& error) {
        objlog.error("Exception at isAgentQueue Error: {}", error.what());
        return false;
    }
}

std::string sendTierCommand(const std::string& name, const ConsoleCommand& command) {
    return executeForAgent(name, command).succeeded() ? name + ": updated successfully\n" : notUpdated(name);
}

std::string addQueue(Sql& apps, const Words& words) {
    if (!isNumeric(words[6]) || !isNumeric(words[8])) {
        return notUpdated(words[2]);
    }
    if (isMember(apps, words)) {
        objlog.debug("{}: already defined against queue: {}", words[2], words[4]);
        return "\n";
    }
    const ConsoleAnswer answer = executeForAgent(words[2], callcenter::tierAdd(words[4], words[2], words[6], words[8]));
    return tierIsAsAsked(apps, answer, words[4], words[2], true) ? words[2] + ": updated successfully\n"
                                                                 : notUpdated(words[2]);
}

std::string setQueue(Sql& apps, const Words& words) {
    if (!isNumeric(words[6]) || !isMember(apps, words)) {
        return notUpdated(words[2]);
    }
    return sendTierCommand(words[2], callcenter::tierSet(toLower(words[5]), words[4], words[2], words[6]));
}

std::string delQueue(Sql& apps, const Words& words) {
    if (!isMember(apps, words)) {
        return notUpdated(words[2]);
    }
    const ConsoleAnswer answer = executeForAgent(words[2], callcenter::tierDel(words[4], words[2]));
    return tierIsAsAsked(apps, answer, words[4], words[2], false) ? words[2] + ": updated successfully\n"
                                                                  : notUpdated(words[2]);
}

struct TierForm {
    std::string_view word;
    std::string (*worker)(Sql& apps, const Words& words);
    std::string_view loggedAs;
    bool (*isComplete)(const Words& words);
    std::string_view usage;
};

constexpr TierForm tierForms[] = {
    {"addqueue", addQueue, "isAgentQueue",
     [](const Words& words) { return words.size() >= 9 && words.is(5, "level") && words.is(7, "position"); },
     "error-useragent command use: useragent update 'name' addqueue 'queue-value' level 'value' position 'value'"},
    {"setqueue", setQueue, "setQueue",
     [](const Words& words) { return words.size() >= 7 && words.isOneOf(5, {"level", "position"}); },
     "error-useragent command use: useragent update 'name' setqueue 'queue-value' level 'value'\n"
     "error-useragent command use: useragent update 'name' setqueue 'queue-value' position 'value'\n"},
    {"delqueue", delQueue, "delQueue"},
};

std::string updateTier(Sql& apps, const TierForm& form, const Words& words) {
    return attempt({.log = fmt::format("Exception at {} Error: ", form.loggedAs), .reply = "\n"}, [&] {
        const CheckLock record(apps, switchAgents, words[2]);
        if (!switchAgents.has(apps, words[2])) {
            return words[2] + ": does not exists\n";
        }
        if (const auto refusal = anothersAgent(apps, words[2])) {
            return *refusal;
        }
        return form.worker(apps, words);
    });
}

std::string updateAgent(Sql& apps, std::string_view name, const Words& words) {
    if (!words.is(4, "custom")) {
        return attempt({.log = "Exception at agentUpdate Error: ", .reply = "\n"},
                       [&] { return agentUpdate(apps, name, words); });
    }
    // A missing URL is the verb's failure, not this agent's.
    const std::string& url = words[5];
    return attempt({.log = "Exception at agentcustomUpdate Error: ", .reply = "\n"},
                   [&] { return agentcustomUpdate(apps, name, words[4], url); });
}

}  // namespace

std::string Agent::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    const Numbers names(words[2]);
    if (const auto refusal = rangeRefusal(names)) {
        return *refusal;
    }
    const Failure failure{.log = "Exception at update Error: "};
    if (const TierForm* form = findWord(tierForms, words[3])) {
        if (form->isComplete && !form->isComplete(words)) {
            return std::string(form->usage);
        }
        return change(On::apps, failure, [&](Sql& apps) { return updateTier(apps, *form, words); });
    }
    if (!findWord(settings, words[3]) || (words.is(4, "custom") && !words.is(3, "contact"))) {
        return updateUsage;
    }
    return change(On::apps, failure, [&](Sql& apps) {
        return names.each([&](const std::string& name) { return updateAgent(apps, name, words); });
    });
}

}  // namespace trelvon
