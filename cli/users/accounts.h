#pragma once

#include <array>

#include "core/kit.h"

// What the modules of this folder share about login accounts.
namespace trelvon {

// In the users database.
inline constexpr KeyedTable accounts{"m_user", "username"};
inline constexpr KeyedTable roles{"m_role", "shortcode"};
inline constexpr KeyedTable heldRoles{"m_userrole", "\"user\""};
inline constexpr KeyedTable userGroups{"m_usergroup", "code"};

// In the application database, and again in the main one.
inline constexpr KeyedTable accountCopies{"users.m_users", "loginid"};

inline constexpr std::string_view agentRole = "ROLE_AGENT";

// A database that holds copies of the accounts, and what the log calls it.
struct CopyStore {
    Sql db;
    std::string_view name;
    std::string_view nameInUpdates;
};

// The application database, then the main one.
std::array<CopyStore, 2> copyStores();

// The users database keeps `enabled` as 1 or 0.
SqlValue asOneOrZero(std::string_view onOrOff);

// The short codes of an account's roles; a role that is gone gives the empty text.
std::vector<std::string> roleCodesOf(Sql& users, std::string_view accountId);

// Whether one of the account's roles has the agent role's short code, in any case.
bool holdsAgentRole(Sql& users, std::string_view accountId);

std::string noSuchLoginId(std::string_view login);

// For a step that the reply does not depend on: its failure is only logged.
void bestEffort(std::string log, const std::function<void()>& step);

}  // namespace trelvon
