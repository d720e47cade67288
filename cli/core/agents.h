#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/switch_console.h"
#include "platform/properties.h"
#include "platform/sql.h"

// Agents and tiers of the switch's call centre.
namespace trelvon {

// The settings of a new agent; times are in seconds.
struct AgentDefaults {
    bool isondemand = false;
    int maxnoanswer = 0;
    int wraptime = 0;
    int rejectdelaytime = 0;
    int busydelaytime = 0;
    int noanswerdelaytime = 0;
    int calltimeout = 0;
};

// From appConfig::readAppConfig(). What is no whole number counts as 0; one beyond 32 bits throws.
AgentDefaults agentDefaults(const Properties& settings);

// How the switch dials a number through its line unit or the SBC; nothing when its phone registers with the switch.
std::optional<std::string> gatewayDialString(std::string_view number);
// The same through the line unit of another number.
std::optional<std::string> gatewayDialString(std::string_view number, std::string_view unitOf);
// "[call_timeout=30]" in front of the dial string.
std::string withCallTimeout(std::string_view seconds, std::string_view dialString);
// The contact of the agent at a number: the gateway's dial string, or else "user/" and the number.
std::string agentContact(std::string_view number, std::string_view callTimeout = "30");
// Both on the caller's connection to the main database.
std::optional<std::string> gatewayDialString(Sql& db, std::string_view number, std::string_view unitOf);
std::string agentContact(Sql& db, std::string_view number, std::string_view callTimeout = "30");
// A contact whose calls tell the phone that they come from the call centre.
std::string markedContact(std::string_view seconds, std::string_view dialString);

struct ContactParts {
    std::string callTimeout;
    std::string dialString;
};

// A contact without variables in brackets is all dial string, and has the call timeout 30.
ContactParts splitContact(std::string_view contact);

// Enters an available agent in the switch's own table, without its console. False when no row was written.
bool insertSwitchAgent(Sql& apps, std::string_view name, std::string_view contact, int maxNoAnswer);

namespace callcenter {

ConsoleCommand agentAdd(std::string_view agent);
ConsoleCommand agentDel(std::string_view agent);
// The key is "status", "state", "contact" or one of the timers, such as "wrap_up_time".
ConsoleCommand agentSet(std::string_view key, std::string_view agent, std::string_view value);
// Sets the contact, and names its number once more behind it.
ConsoleCommand agentSetContactNumber(std::string_view agent, std::string_view contact, std::string_view number);
// What follows agentAdd: the status, the state, the contact and the five timers.
std::vector<ConsoleCommand> agentSetup(std::string_view agent, std::string_view status, std::string_view state,
                                       std::string_view contact, const AgentDefaults& defaults);
ConsoleCommand tierAdd(std::string_view queue, std::string_view agent, std::string_view level = "1",
                       std::string_view position = "1");
ConsoleCommand tierDel(std::string_view queue, std::string_view agent);
// The key is "level" or "position".
ConsoleCommand tierSet(std::string_view key, std::string_view queue, std::string_view agent, std::string_view value);
ConsoleCommand queueReload(std::string_view queue);

}  // namespace callcenter

// Logs the command under the agent's name, and sends it. Under a login's lock, once the lock is known held still:
// otherwise it throws SqlError, as a lost connection does, and the switch is not told. The step then stands on the
// lock (KeyLock::standOn), which may be lost while it runs.
ConsoleAnswer executeForAgent(std::string_view agent, const ConsoleCommand& command);

// A step of the switch's is done only where the switch answers that it took it (`ConsoleAnswer::succeeded`); where it
// does not, this logs the step and the answer. Not for agent add, agent del, tier add and tier del, whose +OK the
// switch prints whatever its own SQL did: those are known done by what its tables hold (addSwitchAgent,
// removeSwitchAgent, tierIsAsAsked).
bool isDoneBySwitch(const ConsoleAnswer& answer, std::string_view step, std::string_view agent);

// Whether the switch's tables hold an agent of the name or a tier of it; true where that cannot be read.
bool switchHoldsAgentOf(Sql& apps, std::string_view name);

// Adds the agent at the switch unless its table holds it; true once the table holds it.
bool addSwitchAgent(Sql& apps, std::string_view name);

// Sends the setup that follows an agent's add (callcenter::agentSetup): true once the switch has taken the contact,
// which makes the agent reachable, whichever of its other values it refuses. Where it has not, nothing more is sent.
bool setUpSwitchAgent(std::string_view name, const std::vector<ConsoleCommand>& setup);

// Whether the switch's table holds what a tier's add (held) or delete asked, whatever the switch answered (which is
// logged where it does not): an add is done where its table holds the tier, a delete where it lacks it.
bool tierIsAsAsked(Sql& apps, const ConsoleAnswer& answer, std::string_view queue, std::string_view agent, bool held);

// Deletes the agent and its tiers at the switch; true once its tables hold neither.
bool removeSwitchAgent(Sql& apps, std::string_view name);

// What a login's account holds of its agent: the extension, and the settings as `roleagent` stores them.
struct AgentAccount {
    std::string extension;
    AgentDefaults settings;
};

// Brings the switch's agent of the name to what the account holds: adds the agent that the switch lacks, with its
// contact and timers, sets a contact or timer that differs, and adds its tier of the queue that the extension serves.
// The status, which only the switch keeps, stays (a new agent is logged out), and so do the dial string of a contact
// and tiers of other queues, which `useragent` may have set. True once known done.
bool switchFollowsAccount(Sql& db, Sql& apps, std::string_view name, const AgentAccount& account);

// With the action "add", stores the agent defaults in a login account and its copy, and makes the account an agent of
// the queue. With any other action it only removes the agent from the switch. False, and logged, where that is not
// known done: a step that failed, or one of the switch's that it did not answer as taken (the agent, its removal, and
// the tier of a queue given; the agent's values are its settings).
bool roleAgentConfig(Sql& users, Sql& apps, std::string_view name, std::string_view queue, std::string_view action,
                     std::string_view extension);

}  // namespace trelvon
