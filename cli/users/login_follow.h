#pragma once

#include <functional>

#include "core/numbering.h"

// What the switch and the copies of an account hold of a login follows what the users database holds.
namespace trelvon {

// Brings the switch's agent of the login to its role as it stands: where the login holds the agent role, the agent,
// its contact, timers and tier as its account has them (switchFollowsAccount); where it does not, no agent
// (removeLeftAgent). True once known done.
bool switchFollowsRole(Sql& users, std::string_view login);

// The same, and the copies of the account follow it: a copy of each account, with its fields, and none of a login
// without one.
bool followWhatIsStored(Sql& users, std::string_view login);

// Runs the work of a login's command under the login's lock, from its read to its last write. A lock found lost after
// a write that stood on it (a step of the switch's, a commit of a copy) is a lost commit: that write may have landed
// after a later command's. Then, under the lock taken again, the switch and the copies follow what the login holds
// (followWhatIsStored), and the work's answer stands as that of the first of the two; where they are not known to
// follow, the answer is `failed`. A work that throws throws still.
std::string underLoginLock(Sql& users, std::string_view login, std::string_view failed,
                           const std::function<std::string(const LoginLock& lock)>& work);

}  // namespace trelvon
