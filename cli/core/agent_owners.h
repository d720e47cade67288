#pragma once

#include <string_view>

#include "platform/sql.h"

// Whose an agent of the switch is. The switch's agents share one name space: a login's agent is named by the login, a
// number's (its ACD login, its operator's queues, a switch ACD's member) by the number, a useragent's by its name. A
// command removes or changes only what is its own by the program's records, so no two owners share an agent: a
// login's command leaves a number's or a useragent's agent as it is, and those commands leave a login's.
namespace trelvon {

// A login's agent is the one that the record of logins' agents names, or that of a login that holds the agent role.
// The record is written before the switch is told of a login's agent, and taken away only once the switch is known to
// hold nothing of it, so that it also names what a change of the role whose outcome could not be known may have left
// at the switch. Any other agent of the switch is another's. These throw SqlError where the record cannot be read or
// written.
bool isRecordedLoginAgent(Sql& apps, std::string_view login);
void recordLoginAgent(Sql& apps, std::string_view login);
// Once the switch holds nothing of the login's agent. False, and logged, where the record is not known gone.
bool forgetLoginAgent(Sql& apps, std::string_view login);

// For a number's or a useragent's command: whether the agent of the name is a login's, by the record or by the agent
// role of a login of that name, which has its copy in the applications' database (an agent made before the record was
// kept has none).
bool isLoginsAgent(Sql& apps, std::string_view name);

// The record of the agents that numbers and useragents make (`callcenter.m_agentowners`): each maker's command
// writes it under the lock of the name before the agent is made, and takes it away with the agent, so that the other
// leaves the agent alone. An agent made before the record was kept is named by none, and either's commands act on it as
// they always did. These throw SqlError where the record cannot be read or written.
//
// A number's agent (its ACD login, its operator's queues, a switch ACD's member) is the number's while the number
// exists or the agent is a member of a switch ACD; one that a deleted number left otherwise is no one's, and
// `useragent delete` removes it.
bool isNumbersAgent(Sql& apps, std::string_view name);
bool isUseragentsAgent(Sql& apps, std::string_view name);
void recordNumbersAgent(Sql& apps, std::string_view number);
void recordUseragentsAgent(Sql& apps, std::string_view name);
void forgetAgentOwner(Sql& apps, std::string_view name);

// The lock of an agent's name, from a check of who holds it to the write that makes the agent someone's.
inline constexpr char agentNameSpace[] = "agents";

}  // namespace trelvon
