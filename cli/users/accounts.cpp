#include "users/accounts.h"

#include <algorithm>

namespace trelvon {

std::array<CopyStore, 2> copyStores() {
    const appConfig& config = appConfig::getInstance();
    return {
        {{config.gettavroAppsConnection(), "tavroapp", "tavroApp"}, {config.getDbConnection(), "switch", "switch"}}};
}

SqlValue asOneOrZero(std::string_view onOrOff) {
    return isOn(onOrOff) ? 1 : 0;
}

std::vector<std::string> roleCodesOf(Sql& users, std::string_view accountId) {
    // A join could reorder the roles.
    return users.column(
        "SELECT (SELECT shortcode FROM m_role WHERE id = held.role) FROM m_userrole held WHERE held.user = $1",
        accountId);
}

bool holdsAgentRole(Sql& users, std::string_view accountId) {
    return std::ranges::any_of(roleCodesOf(users, accountId),
                               [](std::string_view code) { return equalsIgnoreCase(code, agentRole); });
}

std::string noSuchLoginId(std::string_view login) {
    return fmt::format("user does not exists with login id: {}\n", login);
}

void bestEffort(std::string log, const std::function<void()>& step) {
    attempt({.log = std::move(log)}, [&] {
        step();
        return "";
    });
}

}  // namespace trelvon
