#include "core/agent_owners.h"

#include <algorithm>

#include "core/app_config.h"
#include "core/failure.h"

namespace trelvon {

bool isRecordedLoginAgent(Sql& apps, std::string_view login) {
    return apps.exists("SELECT 1 FROM users.m_loginagents WHERE loginid = $1", login);
}

void recordLoginAgent(Sql& apps, std::string_view login) {
    apps.execute(
        "INSERT INTO users.m_loginagents (loginid) SELECT $1"
        " WHERE NOT EXISTS (SELECT FROM users.m_loginagents WHERE loginid = $1)",
        login);
}

bool forgetLoginAgent(Sql& apps, std::string_view login) {
    try {
        apps.execute("DELETE FROM users.m_loginagents WHERE loginid = $1", login);
        return true;
    } catch (const SqlError& error) {
        objlog.error("The record of the agent of the login {} cannot be removed: {}", login, error.what());
        return false;
    }
}

bool isLoginsAgent(Sql& apps, std::string_view name) {
    if (isRecordedLoginAgent(apps, name)) {
        return true;
    }
    // A login is given the role only while it has its copy here, which stays until the switch holds nothing of it: a
    // name without one, as most numbers are, needs no connection to the users database.
    if (!apps.exists("SELECT 1 FROM users.m_users WHERE loginid = $1", name)) {
        return false;
    }
    Sql users = appConfig::getInstance().getusersConnection();
    return users.exists(R"(SELECT 1 FROM m_user account JOIN m_userrole held ON held."user" = account.id)"
                        " JOIN m_role ON m_role.id = held.role"
                        " WHERE account.username = $1 AND upper(m_role.shortcode) = 'ROLE_AGENT'",
                        name);
}

namespace {

constexpr char numbersAgent[] = "number";
constexpr char useragentsAgent[] = "useragent";

void recordOwner(Sql& apps, std::string_view name, std::string_view owner) {
    // Under the lock of the name, as every writer of the record.
    if (apps.execute("UPDATE callcenter.m_agentowners SET owner = $2 WHERE name = $1", name, owner) == 0) {
        apps.execute("INSERT INTO callcenter.m_agentowners (name, owner) VALUES ($1, $2)", name, owner);
    }
}

bool isRecordedAs(Sql& apps, std::string_view name, std::string_view owner) {
    return apps.exists("SELECT 1 FROM callcenter.m_agentowners WHERE name = $1 AND owner = $2", name, owner);
}

}  // namespace

bool isNumbersAgent(Sql& apps, std::string_view name) {
    if (!isRecordedAs(apps, name, numbersAgent)) {
        return false;
    }
    Sql db = appConfig::getInstance().getDbConnection();
    if (db.exists("SELECT 1 FROM pbx.extensions WHERE extension = $1", name)) {
        return true;
    }
    // A switch ACD's member need not be a number that exists: its tier in the queue of a switch ACD, which the
    // member's delete takes, keeps it.
    const auto queues = apps.column("SELECT DISTINCT queue FROM tiers WHERE agent = $1", name);
    return std::ranges::any_of(queues, [&](const std::string& queue) {
        return db.exists("SELECT 1 FROM pbx.extensions WHERE extension_type = 'switchacd' AND data = $1", queue);
    });
}

bool isUseragentsAgent(Sql& apps, std::string_view name) {
    return isRecordedAs(apps, name, useragentsAgent);
}

void recordNumbersAgent(Sql& apps, std::string_view number) {
    recordOwner(apps, number, numbersAgent);
}

void recordUseragentsAgent(Sql& apps, std::string_view name) {
    recordOwner(apps, name, useragentsAgent);
}

void forgetAgentOwner(Sql& apps, std::string_view name) {
    apps.execute("DELETE FROM callcenter.m_agentowners WHERE name = $1", name);
}

}  // namespace trelvon
