#pragma once

#include "core/words.h"
#include "platform/sql.h"

// The workers of `user update LOGIN role` and `user update LOGIN roleagent`.
namespace trelvon {

// role set|reset CODES
std::string userRolesUpdate(Sql& users, std::string_view login, const Words& words);

// roleagent add|delete EXTENSION
std::string userRoleAgentAdd(Sql& users, std::string_view login, const Words& words);

// Removes the switch's agent of a login that holds no agent role, and its tiers, where the record of logins' agents
// names it (core/agent_owners.h) and the switch holds either, or where that cannot be read: what a change of the role
// whose outcome could not be known, or a removal that the switch did not take, may have left there. An agent of the
// name that the record does not name is a number's or a useragent's, and stays. True once the switch is known to hold
// nothing that is the login's.
bool removeLeftAgent(Sql& apps, std::string_view login);

// roleagent OPTION VALUE
bool isAgentOption(std::string_view word);
std::string updateRoleAgent(Sql& users, std::string_view login, const Words& words);

}  // namespace trelvon
