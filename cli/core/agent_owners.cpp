#include "core/agent_owners.h"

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

}  // namespace trelvon
