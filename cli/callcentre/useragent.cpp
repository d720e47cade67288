#include <algorithm>

#include "callcentre/common.h"
#include "callcentre/modules.h"
#include "core/agent_owners.h"
#include "core/agents.h"

namespace trelvon {
namespace {

using callcentre::switchAgents;

constexpr char noAgent[] = "no agent detail exists\n";

std::string shownContact(std::string_view contact) {
    return replaceAll(contact, "[call_timeout=0]user/", "");
}

constexpr Cell cells[] = {
    {"%13s %15s\t |", "MaxnoAns: ", "max_no_answer", shown::number},
    {"%15s %15s\n", "Contact: ", "contact", shown::through(shownContact)},
    {"%13s %15s\t |", "RejectDelay: ", "reject_delay_time", shown::number},
    {"%15s %15s\n", "WrapTime: ", "wrap_up_time", shown::number},
    {"%13s %15s\t |", "BusyDelay: ", "busy_delay_time", shown::number},
    {"%15s %15s\n", "NoAnsDelay: ", "no_answer_delay_time", shown::number},
    {"%13s %15s\t |", "Status: ", "status"},
    {"%15s %15s", "State: ", "state"},
};

std::vector<ConsoleCommand> newAgentSetup(const std::string& name, const Properties& settings) {
    const AgentDefaults defaults = agentDefaults(settings);
    const int callTimeout = settings.get("calltimeout").empty() ? 30 : defaults.calltimeout;
    const auto agentext = parseLong(settings.get("agentext"));
    const std::string dialString =
        gatewayDialString(name).value_or("user/" + (agentext ? std::to_string(*agentext) : name));
    return callcenter::agentSetup(name, "available", "login", withCallTimeout(std::to_string(callTimeout), dialString),
                                  defaults);
}

// The settings are read for the first agent that needs them.
std::string agentCreate(Sql& apps, const std::string& name, std::optional<Properties>& settings) {
    const CheckLock record(apps, switchAgents, name);
    // A login's or a number's agent that the switch does not hold yet, or no longer, is theirs all the same.
    if (switchAgents.has(apps, name) || isLoginsAgent(apps, name) || isNumbersAgent(apps, name)) {
        return fmt::format("agent: {} already exists\n", name);
    }
    if (!settings) {
        settings = appConfig::readAppConfig();
    }
    const auto setup = newAgentSetup(name, *settings);
    if (!std::ranges::all_of(setup, &ConsoleCommand::isSafe)) {
        return "\n";
    }
    recordUseragentsAgent(apps, name);
    if (!addSwitchAgent(apps, name)) {
        if (!switchHoldsAgentOf(apps, name)) {
            forgetAgentOwner(apps, name);
        }
        return "\n";
    }
    // The agent exists now, whichever of its other values the switch refuses; the contact is what makes it reachable,
    // so an agent whose contact the switch has not taken goes again, and no further command is sent for it.
    if (!setUpSwitchAgent(name, setup)) {
        removeSwitchAgent(apps, name);
        return "\n";
    }
    return fmt::format("agent: {} created successfully\n", name);
}

std::string agentList(Sql& apps) {
    const auto names = switchAgents.keys(apps);
    return names.empty() ? noAgent : listing({.entry = "%10s) %10s", .heading = "\n\n"}, names) + '\n';
}

// An agent without a queue shows one empty row.
std::string agentQueueDetails(Sql& apps, std::string_view name) {
    constexpr std::string_view line = "\n%5s | %15s | %15s | %10s | %10s";
    const std::string rule = '\n' + std::string(68, '-');
    std::string text = "\n------------------------Agent Queue Details------------------------- " +
                       aligned(line, "SNo", "Queue", "State", "Level", "Position") + rule;
    int serial = 0;
    for (const Row& row : apps.query("SELECT t.queue, t.state, t.level, t.position"
                                     " FROM agents a LEFT JOIN tiers t ON t.agent = a.name WHERE a.name = $1",
                                     name)) {
        text += aligned(line, serial++, row.text("queue"), row.text("state"), row.integer("level"),
                        row.integer("position"));
    }
    return text + rule;
}

std::string agentRead(Sql& apps, std::string_view name) {
    const Rows rows = switchAgents.rows(apps, name);
    if (rows.empty()) {
        return noAgent;
    }
    return '\n' + report(cells, rows) +
           attempt({.log = "Exception at agentQueueDetails Error: "}, [&] { return agentQueueDetails(apps, name); }) +
           '\n';
}

// Under the lock of the agent's name from the check of its owner to the switch's step, so that no other owner takes
// the name in between.
std::string agentDelete(Sql& apps, std::string_view name) {
    const CheckLock record(apps, switchAgents, name);
    if (!switchAgents.has(apps, name)) {
        return fmt::format("agent: {} does not exists\n", name);
    }
    if (isLoginsAgent(apps, name)) {
        objlog.error("The agent {} is a login's, which the login's own commands remove", name);
        return "\n";
    }
    if (isNumbersAgent(apps, name)) {
        objlog.error("The agent {} is a number's, which the number's own commands change", name);
        return "\n";
    }
    if (!removeSwitchAgent(apps, name)) {
        return "\n";
    }
    forgetAgentOwner(apps, name);
    return fmt::format("agent: {} deleted successfully\n", name);
}

}  // namespace

std::optional<std::string> Agent::rangeRefusal(const Numbers& names) {
    if (!names.isRange()) {
        return std::nullopt;
    }
    if (!names.hasSmallBounds()) {
        return "error-useragent name range should be numbric";
    }
    const auto& bounds = names.pieces();
    if (toInt(bounds[0]) > toInt(bounds[1])) {
        return fmt::format("error-useragent name range should be smaller to greater (i.e. {}-{})", bounds[1],
                           bounds[0]);
    }
    return std::nullopt;
}

std::string Agent::create(const Words& words) {
    if (words.size() < 3) {
        return "error-useragent command use: useragent create 'name'";
    }
    const Numbers names(words[2]);
    if (const auto refusal = rangeRefusal(names)) {
        return *refusal;
    }
    return change(On::apps, {.log = "Exception at create Error: "}, [&](Sql& apps) {
        std::optional<Properties> settings;
        return names.each([&](const std::string& name) -> std::string {
            try {
                return agentCreate(apps, name, settings);
            } catch (const std::exception&) {
                return "\n";
            }
        });
    });
}

std::string Agent::read(const Words& words) {
    if (words.size() < 3) {
        return "error-useragent command use: useragent read 'all/name'";
    }
    const Failure failure{
        .log = "Exception at agentRead Error: ", .reply = "\n", .verbLog = "Exception at read Error: "};
    return show(On::apps, failure,
                [&](Sql& apps) { return isAll(words[2]) ? agentList(apps) : agentRead(apps, words[2]); });
}

std::string Agent::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-useragent command use: useragent delete 'name'";
    }
    const Numbers names(words[2]);
    if (const auto refusal = rangeRefusal(names)) {
        return *refusal;
    }
    const Failure failure{.log = "Exception at agentDelete Error: ", .reply = "\n"};
    return change(On::apps, failure, [&](Sql& apps) {
        return names.each(
            [&](const std::string& name) { return attempt(failure, [&] { return agentDelete(apps, name); }); });
    });
}

}  // namespace trelvon
