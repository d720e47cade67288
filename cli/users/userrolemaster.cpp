#include "users/accounts.h"
#include "users/modules.h"

namespace trelvon {
namespace {

constexpr char updateUsage[] =
    "error-userrolemaster command use: userrolemaster update 'short-code' active 'on/off'\n"
    "or userrolemaster update 'short-code' description 'enter-description'\n"
    "or userrolemaster update 'short-code' star 'value/reset'\n";

constexpr char listHeading[] = "Short-Code ID  | Short-Code\n---------------|-------------------------\n";
constexpr char noRole[] = "No userrolemaster exists\n";

SqlValue asStar(std::string_view typed) {
    return isReset(trim(typed)) ? SqlValue(std::nullopt) : SqlValue(typed);
}

constexpr Check switchWord{isOnOrOff,
                           "error-userrolemaster command use: userrolemaster update 'short-code' active 'on/off'",
                           Check::onExecution};

constexpr Option options[] = {
    {"active", "enabled", asOneOrZero, switchWord},
    {"description", "description"},
    {"star", "star", asStar},
};

constexpr Cell cells[] = {
    {"%15s %s\n", "Short-Code Id: ", "id"},
    {"%15s %s\n", "Short Code: ", "shortcode"},
    {"%15s %s\n", "Description: ", "description"},
    {"%15s %s\n", "Active Status: ", "enabled", shown::capitalOnOrOff},
    {"%15s %s", "Star: ", "star"},
};

std::string userRoleCreate(Sql& users, std::string_view code, std::string_view active, std::string_view description) {
    const CheckLock record(users, roles, code);
    if (roles.has(users, code)) {
        return "userrolemaster already exists\n";
    }
    if (users.execute("INSERT INTO m_role (shortcode, description, enabled) VALUES ($1, $2, $3)", code, description,
                      asOneOrZero(active)) == 0) {
        return "error at userrolemaster create\n";
    }
    return fmt::format("userrolemaster created successfully as: {}\n", code);
}

std::string userRoleList(Sql& users) {
    std::string lines;
    for (const Row& row : users.query("SELECT id, shortcode FROM m_role")) {
        lines += alignedFields("%14s | %10s\n", row.texts());
    }
    return lines.empty() ? noRole : listHeading + lines + '\n';
}

std::string userRoleRead(Sql& users, int id) {
    const Rows rows = users.query("SELECT * FROM m_role WHERE id = $1", id);
    return rows.empty() ? noRole : report(cells, rows) + '\n';
}

std::string userRoleUpdate(Sql& users, const Option& option, const Words& words) {
    const std::string& code = words[2];
    const std::string value = option.word == "active" ? words[4] : words.restWithBlank(4);
    if (const auto refusal = option.refusalOnExecution(users, value)) {
        return *refusal;
    }
    if (!roles.has(users, code)) {
        return fmt::format("userrolemaster: {} does not exists\n", code);
    }
    if (!option.store(users, roles, code, value)) {
        return fmt::format("Error at userrolemaster {} update\n", option.word);
    }
    return fmt::format("{}: {} updated successfully at userrolemaster: {}\n", words[3], value, code);
}

Failure failureAt(std::string_view workerName, std::string_view textSoFar = "") {
    return {.log = fmt::format("Exception at {} Error: ", workerName),
            .reply = fmt::format("{}\n", textSoFar),
            .verbLog = "Exception at UserRole Error: "};
}

}  // namespace

std::string UserRole::create(const Words& words) {
    if (words.size() < 5) {
        return "error-userrolemaster command use: userrolemaster create 'short-code' 'active (on/off)' 'description'";
    }
    if (!isOnOrOff(words[3])) {
        return "error-userrolemaster command use: active should be 'on' or 'off'";
    }
    return change(On::users, failureAt("userRoleCreate"),
                  [&](Sql& users) { return userRoleCreate(users, words[2], words[3], words.restWithBlank(4)); });
}

std::string UserRole::read(const Words& words) {
    if (words.size() < 3) {
        return "error-userrolemaster command use: userrole read 'all/short-code id'";
    }
    if (isAll(words[2])) {
        return show(On::users, failureAt("userRoleRead", listHeading), userRoleList);
    }
    return show(On::users, failureAt("userRoleRead"), [&](Sql& users) { return userRoleRead(users, toInt(words[2])); });
}

std::string UserRole::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    return change(On::users, failureAt("userRoleUpdate"), [&](Sql& users) {
        const Option* option = findWord(options, words[3]);
        return option ? userRoleUpdate(users, *option, words) : updateUsage;
    });
}

}  // namespace trelvon
