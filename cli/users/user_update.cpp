#include "platform/crypto.h"
#include "users/accounts.h"
#include "users/login_follow.h"
#include "users/modules.h"
#include "users/user_roles.h"

namespace trelvon {
namespace {

constexpr char updateUsage[] =
    "Error-user command use: user update 'login-id' pwd 'new-password'\n"
    "or user update 'login-id' accountstatus 'active'\n"
    "or user update 'login-id' name 'user-name/reset'\n"
    "or user update 'login-id' email 'email-id'\n"
    "or user update 'login-id' extension 'extension-number'\n"
    "or user update 'login-id' active 'on/off'\n"
    "or user update 'login-id' role  set 'role (can be multiple but comma seperated)'\n"
    "or user update 'login-id' role  reset 'role (can be multiple but comma seperated)'/'all'\n"
    "or user update 'login-id roleagent add 'extension'\n"
    "or user update 'login-id' roleagent delete 'extension'\n"
    "or user update 'login-id' roleagent isondemand 'on'/'off'\n"
    "or user update 'login-id' roleagent autoanswer 'on/off'\n"
    "or user update 'login-id' roleagent maxnoanswer 'time (in sec)'\n"
    "or user update 'login-id' roleagent wraptime 'time (in sec)'\n"
    "or user update 'login-id' roleagent rejectdelay 'time (in sec)'\n"
    "or user update 'login-id' roleagent busydelay 'time (in sec)'\n"
    "or user update 'login-id' roleagent noanswerdelay 'time (in sec)'\n"
    "or user update 'login-id' roleagent calltimeout 'time (in sec)'\n"
    "or user update 'login-id' roleagent status 'login/logout'\n"
    "or user update 'login-id' location 'location-name/reset'\n"
    "or user update 'login-id' sendsms 'on/off'\n"
    "or user update 'login-id' usergroup 'code/reset'\n";

// The answer to an unknown option.
std::string shortUpdateUsage() {
    return replaceAll(withoutLinesHolding(updateUsage, {" accountstatus ", " sendsms "}), "isondemand", "isomdemand");
}

constexpr char roleUsage[] =
    "Error-user command use: user update 'login-id' role  set 'shortcode (can be multiple but comma seperated)'\n"
    "or user update 'login-id' role  reset 'shortcode (can be multiple but comma seperated)'/'all'";

constexpr char fieldLog[] = "Exception at userUpdate Error: ";
constexpr char passwordLog[] = "Exception at userPwdUpdate() Error:";
constexpr char locationLog[] = "Exception at userUpdateLocation Error:";
constexpr char updateFailed[] = "error at user update\n";

SqlValue asName(std::string_view typed) {
    return emptyOnReset(typed);
}

SqlValue asZero(std::string_view /*typed*/) {
    return 0;
}

SqlValue asDisabled(std::string_view typed) {
    return !isOn(typed);
}

// An account's own field, and its column in the copies where they have one.
struct Field {
    std::string_view word;
    SqlText assignments;
    ValueKind stored;
    SqlText copyColumn = "";
    ValueKind copied = as::text;
};

constexpr Field fields[] = {
    {"name", "description = $1, updatedby = 'cmd'", asName, "firstname", asName},
    {"email", "emailid = $1, updatedby = 'cmd'", as::text, "emailid"},
    {"extension", "contactno = $1, updatedby = 'cmd'", as::text, "extension"},
    {"active", "enabled = $1, updatedby = 'cmd'", asOneOrZero, "isdisabled", asDisabled},
    {"sendsms", "cansendsms = $1, updatedby = 'cmd'", as::onOff},
    {"accountstatus", "failedattempts = $1, accountlocked = false", asZero},
};

// The copies follow the account under the login's lock, which is held on the users database: a copy's change is
// committed only while that lock is known held, so that a later change of the login, which comes after this one in the
// account, comes after it in the copies too.
void userTavroAppUpdate(const LoginLock& lock, std::string_view login, const Field& field, std::string_view value) {
    for (CopyStore& store : copyStores()) {
        bestEffort("Exception at userTavroAppUpdate Error: ", [&] {
            Transaction transaction(store.db);
            const bool changed = accountCopies.set(store.db, login, field.copyColumn, field.copied(value));
            lock.commitWhileHeld(transaction);
            if (changed) {
                objlog.debug("{} updated seccessfully for user", store.nameInUpdates);
            } else {
                objlog.debug("Error at {} update for user", store.nameInUpdates);
            }
        });
    }
}

std::optional<std::string> extensionRefusal(Sql& users, std::string_view accountId, std::string_view login,
                                            std::string_view extension) {
    if (holdsAgentRole(users, accountId)) {
        return fmt::format("user already defined as ROLE_AGENT so Failed to update extension for user:{}\n", login);
    }
    // The account would take any text, but its copies only an integer.
    return parseInt(extension) ? std::nullopt : std::optional<std::string>(updateFailed);
}

std::string updateUnderLock(Sql& users, const LoginLock& lock, std::string_view login, const Field* field,
                            const std::string& value) {
    const auto accountId = accounts.get(users, login, "id");
    if (!accountId) {
        return noSuchLoginId(login);
    }
    if (field->word == "extension") {
        if (const auto refusal = extensionRefusal(users, *accountId, login, value)) {
            return *refusal;
        }
    }
    const auto changed =
        users.execute(SqlText::compose("UPDATE m_user SET {} WHERE username = $2", {field->assignments}),
                      field->stored(value), login);
    if (!field->copyColumn.empty()) {
        userTavroAppUpdate(lock, login, *field, value);
    }
    if (changed == 0) {
        return updateFailed;
    }
    if (field->word == "accountstatus") {
        return fmt::format("user: {} account activated successfully\n", login);
    }
    return fmt::format("{}: {} updated successfully at user with login id: {}\n", field->word, value, login);
}

std::string userUpdate(Sql& users, std::string_view login, const Words& words) {
    const Field* field = findWord(fields, words[3], Case::exact);
    if (!field) {
        return "Err-invalid command";
    }
    const std::string value = field->word == "name" ? words.rest(4) : trim(words[4]);
    // An agent's extension is its switch agent's contact, which only the agent role changes: the roles are read under
    // the login's lock, which `roleagent` holds too, up to the write.
    return underLoginLock(users, login, updateFailed,
                          [&](const LoginLock& lock) { return updateUnderLock(users, lock, login, field, value); });
}

std::string userPwdUpdate(Sql& users, std::string_view login, const Words& words) {
    if (!accounts.has(users, login)) {
        return "user does not exist\n";
    }
    if (!accounts.set(users, login, "password", bcryptHash(words[4]))) {
        return fmt::format("Error-at update password for user= {}\n", login);
    }
    bestEffort(passwordLog, [&] {
        if (users.execute("UPDATE m_user SET lastpasswordchange = current_date WHERE username = $1", login) > 0) {
            objlog.debug("password with date updated successfully for user= {}", login);
        } else {
            objlog.debug("password updated successfully but date was not updated for user= {}", login);
        }
    });
    return fmt::format("successfully update password for user= {}\n", login);
}

std::vector<std::string> knownGroups(Sql& users, std::string_view codes) {
    auto known = split(codes, ',');
    std::erase_if(known, [&](const std::string& code) { return !userGroups.has(users, code); });
    return known;
}

std::string userAddUserGroup(Sql& users, std::string_view login, const Words& words) {
    const std::string& value = words[4];
    const std::string groups = isReset(value) ? "" : join(knownGroups(users, value), ",");
    if (groups.empty() && !isReset(value)) {
        return fmt::format("usergroup code: {} does not exists\n", value);
    }
    if (!accounts.set(users, login, "usergroup", groups)) {
        return fmt::format("Issue at user update check if user id: {} exists or not\n", login);
    }
    return fmt::format("usergroup: {} updated successfully at login id: {}\n", isReset(value) ? value : groups, login);
}

std::string userUpdateLocation(Sql& users, std::string_view login, const Words& words) {
    const std::string& value = words[4];
    if (!accounts.has(users, login)) {
        return noSuchLoginId(login);
    }
    Sql db = appConfig::getInstance().getDbConnection();
    if (!isReset(value) &&
        !db.exists("SELECT 1 FROM pbx.m_control_rluserver WHERE lower(rlucode) = lower($1)", value)) {
        return "\n";
    }
    const std::string_view location = emptyOnReset(value);
    const bool changed = accounts.set(users, login, "location", location);
    // Not every installation has this table.
    bestEffort(locationLog,
               [&] { db.execute("UPDATE users.m_user SET location = $1 WHERE username = $2", location, login); });
    if (!changed) {
        return fmt::format("Error-at update location for user= {}\n", login);
    }
    return fmt::format("location:{} {}sucessfully for user:{}\n", value, isReset(value) ? "" : "update ", login);
}

bool isActiveWord(std::string_view value) {
    return equalsIgnoreCase(value, "active");
}

struct SubCommand {
    std::string_view word;
    std::string (*worker)(Sql& users, std::string_view login, const Words& words);
    std::string_view log;
    std::optional<Check> check;
};

constexpr SubCommand subCommands[] = {
    {"pwd", userPwdUpdate, passwordLog},
    {"name", userUpdate, fieldLog},
    {"email", userUpdate, fieldLog},
    {"extension", userUpdate, fieldLog},
    {"active", userUpdate, fieldLog,
     Check{isOnOrOff, "Error-user command use: user update 'login-id' active 'on/off'"}},
    {"sendsms", userUpdate, fieldLog, Check{isOnOrOff, "user update 'login-id' sendsms 'on/off'"}},
    {"accountstatus", userUpdate, fieldLog,
     Check{isActiveWord, "Error-user command use: user update 'login-id' accountstatus 'active'"}},
    {"role", userRolesUpdate},
    {"location", userUpdateLocation, locationLog},
    {"usergroup", userAddUserGroup, "Exception at userAddUserGroup Error: "},
};

// Two blanks in a row give an empty word, which must not become a password.
bool hasEmptyPassword(const Words& words) {
    return (words.is(3, "pwd") && words.is(4, "")) ||
           (words.is(3, "roleagent") && words.is(4, "sippassword") && words.is(5, ""));
}

Failure failureAt(std::string_view log) {
    return {.log = std::string(log), .reply = "\n", .verbLog = "Exception at usersPwd Error:"};
}

}  // namespace

std::string usersPwd::update(const Words& words) {
    if (words.size() < 5 || words[2].empty() || hasEmptyPassword(words)) {
        return updateUsage;
    }
    if (words.is(3, "roleagent")) {
        return updateAgentRole(words);
    }
    if (words.is(3, "role") && words.size() < 6) {
        return roleUsage;
    }
    const SubCommand* command = findWord(subCommands, words[3]);
    if (!command) {
        return shortUpdateUsage();
    }
    if (command->check && !command->check->accepts(words[4])) {
        return std::string(command->check->refusal);
    }
    return change(On::users, failureAt(command->log),
                  [&](Sql& users) { return command->worker(users, toLower(words[2]), words); });
}

std::string usersPwd::updateAgentRole(const Words& words) const {
    const std::string login = toLower(words[2]);
    if (words.isOneOf(4, {"add", "delete"})) {
        if (words.size() < 6) {
            return fmt::format("or user update 'login-id' roleagent {} 'extension'", toLower(words[4]));
        }
        return change(On::users, failureAt("Exception at userRoleAgentAdd Error:"),
                      [&](Sql& users) { return userRoleAgentAdd(users, login, words); });
    }
    if (!isAgentOption(words[4])) {
        return shortUpdateUsage();
    }
    const Failure failure = failureAt("Exception at updateRoleAgent Error");
    // The on/off check throws when the value is missing.
    return attempt(failure, [&]() -> std::string {
        if (words.isOneOf(4, {"isondemand", "autoanswer"}) && !isOnOrOff(words[5])) {
            return "Error user command use: user update 'login-id' roleagent isomdemand 'on'/'off'";
        }
        return change(On::users, failure, [&](Sql& users) { return updateRoleAgent(users, login, words); });
    });
}

}  // namespace trelvon
