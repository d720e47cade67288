#include "users/accounts.h"
#include "users/modules.h"

namespace trelvon {
namespace {

constexpr char updateUsage[] =
    "error-usergroup command use: usergroup update 'code' enabled 'on/off'\n"
    "or usergroup update 'code' description 'enter-description/reset'";

constexpr Check switchWord{isOnOrOff, "error-usergroup command use: usergroup update 'code' enabled 'on/off'",
                           Check::onExecution};

constexpr Option options[] = {
    {"enabled", "active", as::onOff, switchWord},
    {"description", "description", restOfLine, resetsTo("")},
};

constexpr Cell cells[] = {
    {"%15s %7s\t |", "Code:", "code"},
    {"%13s %7s\n", "Description:", "description"},
    {"%15s %7s", "Enabled:", "active", shown::onOrOff},
};

std::string userGroupCreate(Sql& users, std::string_view code, std::string_view description) {
    const CheckLock record(users, userGroups, code);
    if (userGroups.has(users, code)) {
        return "usergroup already exists\n";
    }
    if (users.execute("INSERT INTO m_usergroup (code, active, description) VALUES ($1, true, $2)", code, description) ==
        0) {
        return "error at usergroup create\n";
    }
    return fmt::format("usergroup created successfully as: {}\n", code);
}

std::string userGroupList(Sql& users) {
    return '\n' + listing({.entry = "%5s) %4s", .whenEmpty = "No usergroup code exists"}, userGroups.keys(users)) +
           '\n';
}

std::string userGroupRead(Sql& users, std::string_view code) {
    const Rows rows = userGroups.rows(users, code);
    if (rows.empty()) {
        return fmt::format("\nusergroup code: {} does not exist\n", code);
    }
    return '\n' + report(cells, rows) + '\n';
}

std::string userGroupUpdate(Sql& users, const Option& option, const Words& words) {
    const std::string& code = words[2];
    const std::string value = option.valueIn(words);
    if (const auto refusal = option.refusalOnExecution(users, value)) {
        return *refusal;
    }
    if (!option.store(users, userGroups, code, value)) {
        return fmt::format("Issue at usergroup update check if usergroup code: {} exists or not\n", code);
    }
    return fmt::format("usergroup code: {} {}: {} updated\n", code, words[3], value);
}

std::string userGroupDelete(Sql& users, std::string_view code) {
    if (!userGroups.remove(users, code)) {
        return fmt::format("Issue at usergroup delete check if usergroup code: {} exists or not\n", code);
    }
    return fmt::format("usergroup code: {} deleted\n", code);
}

}  // namespace

std::string UserGroup::create(const Words& words) {
    if (words.size() < 4) {
        return "error-usergroup command use: usergroup create 'code' 'description'";
    }
    return change(On::users, {.log = "Exception at userGroupCreate Error: ", .reply = "\n"},
                  [&](Sql& users) { return userGroupCreate(users, words[2], words.rest(3)); });
}

std::string UserGroup::read(const Words& words) {
    if (words.size() < 3) {
        return "error-usergroup command use: usergroup read 'all/code'";
    }
    const Failure failure{
        .log = "Exception at userGroupRead Error: ", .reply = "\n\n", .verbLog = "Exception at read Error: "};
    return show(On::users, failure,
                [&](Sql& users) { return isAll(words[2]) ? userGroupList(users) : userGroupRead(users, words[2]); });
}

std::string UserGroup::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    return change(On::users, {.log = "Exception at userGroupUpdate Error: ", .reply = "\n"}, [&](Sql& users) {
        const Option* option = findWord(options, words[3]);
        return option ? userGroupUpdate(users, *option, words) : replaceAll(updateUsage, "/reset", "");
    });
}

std::string UserGroup::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-usergroup command use: usergroup delete 'code'";
    }
    return change(On::users, {.log = "Exception at userGroupDelete Error: ", .reply = "\n"},
                  [&](Sql& users) { return userGroupDelete(users, words[2]); });
}

}  // namespace trelvon
