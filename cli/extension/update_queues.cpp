#include <algorithm>

#include "core/agent_owners.h"
#include "core/agents.h"
#include "core/kit.h"
#include "extension/update_replies.h"

// An operator's queues, the queues that a number may pick calls from, and the order in which a queue rings.
namespace trelvon {
namespace {

using tables::extensions;

constexpr KeyedTable queueNumbers{"pbx.extensions", "extension",
                                  "extension_type IN ('switchacd', 'ocgroup', 'acd', 'pbxacd')"};
constexpr KeyedTable switchAgents{"agents", "name"};

struct Strategy {
    std::string_view word;
    std::string_view stored;
    std::string_view meaning;
};

constexpr Strategy strategies[] = {
    {"ra", "ring-all", " for ring all"},
    {"lia", "longest-idle-agent", " for longest idle agent"},
    {"rr", "round-robin", " for round robin"},
    {"td", "top-down", " for top down"},
    {"random", "random", " for random"},
    {"awlt", "agent-with-least-talk-time", " for agent with least talk time"},
    {"awfc", "agent-with-fewest-calls", " for agent with fewest call"},
    {"ao", "sequentially-by-agent-order", " for sequentially by agent order"},
    {"rp", "ring-progressively", " for ring progressively"},
    {"acd", "acd"},
    {"console", "console"},
    {"reset", ""},
};

// False, and logged, when the step fails.
bool agentStepSucceeds(const std::function<void()>& step) {
    bool done = false;
    attempt({.log = "Exception at existagent Error:"}, [&] {
        step();
        done = true;
        return "";
    });
    return done;
}

// True when the agent is new, and then the number's.
bool existagent(Sql& apps, std::string_view number) {
    const std::string contact = agentContact(number);
    if (switchAgents.set(apps, number, "contact", contact)) {
        return false;
    }
    recordNumbersAgent(apps, number);
    return insertSwitchAgent(apps, number, contact, 0);
}

ConsoleAnswer sendToSwitch(const ConsoleCommand& command, std::string_view logHead = "execute command for ") {
    objlog.debug("{}{}", logHead, command.text());
    return executeCommand(command);
}

bool tierTaken(Sql& apps, std::string_view queue, std::string_view number, bool in) {
    const ConsoleAnswer answer =
        sendToSwitch({"callcenter_config tier {} {} {} 1 1", in ? "add" : "del", queue, number});
    return tierIsAsAsked(apps, answer, queue, number, in);
}

// False when the switch did not take the status or a tier.
bool signOperator(Sql& apps, const std::string& number, std::string_view landing, bool in) {
    const ConsoleAnswer status =
        in ? sendToSwitch({"callcenter_config agent set status {} 'Available'", number}, "execute command for")
           : sendToSwitch({"callcenter_config agent set status {} 'Logged Out'", number});
    if (!status.succeeded()) {
        return false;
    }
    const std::string queues[] = {"AS", "AV", "AT", "AR_" + number, "AB_" + number};
    return std::ranges::all_of(queues, [&](const std::string& queue) {
        return tierTaken(apps, fmt::format("ACD_{}_{}", landing, queue), number, in);
    });
}

std::string updateExtensionforopracd(Update& update, const std::string& number) {
    return attempt({.log = "Exception at updateExtensionforopracd() Error:", .reply = "\n"}, [&] {
        if (!extensions.has(update.db, number)) {
            return noSuchExtensionMisspelt(number);
        }
        const auto noAgent = [&] { return fmt::format("extension= {} does not Agent Type\n", number); };
        if (!agentStepSucceeds([&] { update.apps.connect(); })) {
            return noAgent();
        }
        const auto landings =
            update.apps.column("SELECT landingextension FROM callcenter.operatormaster WHERE extension = $1", number);
        if (landings.empty()) {
            return fmt::format("extension= {} does not exsits in operator master\n", number);
        }
        // A login's agent follows the login's account, and a useragent's is changed by `useragent`: the number
        // neither makes it nor signs it in or out.
        const CheckLock name(update.apps, agentNameSpace, number);
        if (isLoginsAgent(update.apps, number)) {
            objlog.error("The agent {} is a login's, which the login's own commands change", number);
            return noAgent();
        }
        if (isUseragentsAgent(update.apps, number)) {
            objlog.error("The agent {} is a useragent's, which the useragent commands change", number);
            return noAgent();
        }
        bool isNewAgent = false;
        if (!agentStepSucceeds([&] { isNewAgent = existagent(update.apps, number); })) {
            return noAgent();
        }
        const bool in = update.words.is(4, "login");
        for (const std::string& landing : landings) {
            if (!signOperator(update.apps, number, landing, in)) {
                // An agent that the switch never signed in would stand in its table as available.
                if (isNewAgent) {
                    switchAgents.remove(update.apps, number);
                    forgetAgentOwner(update.apps, number);
                }
                throw std::runtime_error(fmt::format("the switch did not sign {} {}", number, in ? "in" : "out"));
            }
        }
        return fmt::format("command exec :extension: extension update {} opracd {} Successfully !! \n", number,
                           update.value());
    });
}

std::optional<std::string> knownQueues(Sql& db, std::string_view list) {
    std::vector<std::string> queues = split(list, ',');
    std::erase_if(queues, [&](const std::string& queue) { return !queueNumbers.has(db, queue); });
    return queues.empty() ? std::nullopt : std::optional(join(queues, ","));
}

std::string acdPickupGroup(Update& update, const std::string& number) {
    return attempt({.log = "Exception at acdPickupGroup Error: "}, [&] {
        if (!extensions.has(update.db, number)) {
            return fmt::format("ext: {} does not exists", number);
        }
        const std::string& list = update.value();
        const auto queues = isReset(list) ? "" : update.lookUpOnce([&] { return knownQueues(update.db, list); });
        if (!queues) {
            return fmt::format("ext: {} --> Don't belong to acdgroup", list);
        }
        return extensions.set(update.db, number, "acdpickupgroup", *queues)
                   ? fmt::format("ext: {} updated successfully for acdpickupgroup", number)
                   : fmt::format("Could not update ext: {} for acdpickupgroup", number);
    });
}

std::string strategyUsage() {
    std::string usage;
    for (const Strategy& strategy : strategies) {
        usage += fmt::format("{} extension update 'ext-number' strategy '{}'{}\n",
                             usage.empty() ? "error-extension command use:" : "or", strategy.word, strategy.meaning);
    }
    return usage;
}

std::string updateExtensionStrategy(Update& update, const std::string& number) {
    return attempt({.log = "Exception at updateExtensionStrategy Error: "}, [&] {
        if (!extensions.has(update.db, number)) {
            return noSuchExtensionMisspelt(number);
        }
        const Strategy* strategy = findWord(strategies, update.value());
        if (!strategy) {
            return strategyUsage();
        }
        return extensions.set(update.db, number, "strategy", strategy->stored)
                   ? optionUpdated(update.option(), update.value())
                   : noRowChanged;
    });
}

constexpr UpdateOption options[] = {
    {"opracd", updateExtensionforopracd, Walk::once},
    {"acdpickupgroup", acdPickupGroup},
    {"strategy", updateExtensionStrategy},
};

}  // namespace

std::optional<UpdatePlan> planQueues(const Words& words) {
    return planFrom(options, words);
}

}  // namespace trelvon
