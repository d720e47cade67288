#include <algorithm>

#include "core/agent_owners.h"
#include "platform/crypto.h"
#include "users/accounts.h"
#include "users/login_follow.h"
#include "users/modules.h"
#include "users/user_roles.h"

namespace trelvon {
namespace {

constexpr char createLog[] = "Exception at userCreate Error: ";
constexpr char createFailed[] = "error at user create\n";
constexpr char readLog[] = "Exception at userRead Error: ";

// The debug lines of one way to write a copy row; {0} is the database, {1} the login id.
struct CopyLog {
    std::string_view written;
    std::string_view notWritten;
};

constexpr CopyLog missingCopyLog{"user already exists an {0} db defined successfully for login id: {1}",
                                 "user already exists but error at {0} bd defining for given login id"};
constexpr CopyLog firstCopyLog{"{0} db redefined successfully for login id: {1}", "error at {0} db redefining"};
constexpr CopyLog renewedCopyLog{"{0} db  reconfigured successfully for login id: {1}", "error at {0} db reconfig"};

std::string shownEnabled(std::string_view stored) {
    return stored == "1" ? "On" : "Off";
}

constexpr char leftCell[] = "%20s %15s\t |";
constexpr char rightCell[] = "%20s %15s\n";

constexpr Cell accountCells[] = {
    {leftCell, " Name : ", "description"},
    {rightCell, "Email Id : ", "emailid"},
    {leftCell, "Extension : ", "contactno"},
    {"%20s %10s\n", "Active : ", "enabled", shown::through(shownEnabled)},
    {leftCell, "Send Sms : ", "cansendsms", shown::onOrOff},
};

constexpr Cell agentCells[] = {
    {leftCell, "IsonDemand:", "isondemand", shown::capitalOnOrOff},
    {rightCell, "MaxnoAns : ", "maxnoanswer", shown::number},
    {leftCell, "RejectDelay : ", "rejectdelaytime", shown::number},
    {rightCell, "WrapTime : ", "wrapuptime", shown::number},
    {leftCell, "BusyDelay : ", "busydelaytime", shown::number},
    {rightCell, "NoAnsDelay : ", "noanswerdelaytime", shown::number},
    {leftCell, "CallTime Out : ", "calltimeout", shown::number},
    {rightCell, "AutoAns : ", "autoans", shown::capitalOnOrOff},
};

std::string randomUuid() {
    std::string bytes = randomBytes(16);
    bytes[6] = static_cast<char>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<char>((bytes[8] & 0x3f) | 0x80);  // the standard variant
    const std::string hex = toHex(bytes);
    return fmt::format("{}-{}-{}-{}-{}", hex.substr(0, 8), hex.substr(8, 4), hex.substr(12, 4), hex.substr(16, 4),
                       hex.substr(20));
}

// A copy of the account is written under the login's lock, which is held on the users database: it is committed only
// while that lock is known held, so that a delete of the login that comes after this command meets it.
bool insertCopy(const LoginLock& lock, CopyStore& store, std::string_view login, const CopyLog& log) {
    bool written = false;
    bestEffort(createLog, [&] {
        Transaction transaction(store.db);
        const bool inserted = store.db.execute(
                                  "INSERT INTO users.m_users (loginid, isdisabled, password, createdby)"
                                  " VALUES ($1, false, $2, 'cmd')",
                                  login, randomUuid()) > 0;
        lock.commitWhileHeld(transaction);
        written = inserted;
    });
    objlog.debug(fmt::runtime(written ? log.written : log.notWritten), store.name, login);
    return written;
}

// What an earlier holder of the login id left behind must not pass to the new one.
void renewCopy(const LoginLock& lock, CopyStore& store, std::string_view login) {
    bestEffort(createLog, [&] {
        Transaction transaction(store.db);
        if (!accountCopies.remove(store.db, login)) {
            objlog.debug("error at {} db refresh", store.name);
        } else if (insertCopy(lock, store, login, renewedCopyLog)) {
            lock.commitWhileHeld(transaction);
        }
    });
}

// Asked before the first write, so that nothing changes while a database is out of reach.
std::array<bool, 2> findCopies(std::array<CopyStore, 2>& stores, std::string_view login) {
    return {accountCopies.has(stores[0].db, login), accountCopies.has(stores[1].db, login)};
}

// Empty, and logged, while the setting is.
std::string defaultPassword() {
    return attempt({.log = createLog}, [] { return appConfig::getInstance().getDefaultuserpassword(); });
}

// What stands of the login is read, and written, by one command at a time.
std::string createUnderLock(Sql& users, const LoginLock& lock, std::string_view login) {
    const bool exists = accounts.has(users, login);
    auto stores = copyStores();
    const auto hasCopy = findCopies(stores, login);
    if (exists) {
        for (std::size_t i = 0; i < stores.size(); ++i) {
            if (!hasCopy[i]) {
                insertCopy(lock, stores[i], login, missingCopyLog);
            }
        }
        return fmt::format("login id: {} already exists for the user\n", login);
    }
    const std::string password = defaultPassword();
    if (password.empty()) {
        return createFailed;
    }
    const auto inserted =
        users.execute("INSERT INTO m_user (username, enabled, password, createdby) VALUES ($1, 1, $2, 'cmd')", login,
                      bcryptHash(password));
    for (std::size_t i = 0; i < stores.size(); ++i) {
        if (hasCopy[i]) {
            renewCopy(lock, stores[i], login);
        } else {
            insertCopy(lock, stores[i], login, firstCopyLog);
        }
    }
    return inserted > 0 ? fmt::format("user created successfully with login id: {}\n", login) : createFailed;
}

std::string userCreate(Sql& users, std::string_view login) {
    return underLoginLock(users, login, createFailed,
                          [&](const LoginLock& lock) { return createUnderLock(users, lock, login); });
}

std::string userList(Sql& users) {
    return listing({.entry = "%7s) %15s", .whenEmpty = "user does not exists for login-id: all"},
                   accounts.keys(users)) +
           '\n';
}

std::string getRole(Sql& users, const Row& account) {
    return attemptSql({.log = "Exception at getRole Error: "},
                      [&] { return join(roleCodesOf(users, account.text("id")), ","); });
}

std::string agentState(std::string_view login) {
    Sql apps = appConfig::getInstance().gettavroAppsConnection();
    const Rows rows = apps.query("SELECT status, state FROM agents WHERE name = $1", login);
    const auto orNA = [&](std::string_view column) {
        const std::string text = rows.empty() ? "" : rows.back().text(column);
        return text.empty() ? "NA" : text;
    };
    return aligned("%20s%s,%s)", "Status:(", orNA("status"), orNA("state"));
}

std::string userRead(Sql& users, std::string_view login) {
    const Rows rows = accounts.rows(users, login);
    if (rows.empty()) {
        return fmt::format("user does not exists for login-id: {}\n", login);
    }
    std::string text;
    for (const Row& account : rows) {
        const std::string roleList = getRole(users, account);
        text += report(accountCells, account) + aligned(rightCell, "Role : ", roleList) +
                aligned(rightCell, "User Group : ", account.text("usergroup"));
        if (contains(roleList, agentRole)) {
            text += report(agentCells, account) + attempt({.log = readLog}, [&] { return agentState(login); });
        }
    }
    return text + '\n';
}

void userRoleDelete(Sql& users, std::string_view accountId) {
    bestEffort("Exception at userRoleDelete Error: ", [&] {
        if (heldRoles.remove(users, accountId)) {
            objlog.debug("Role deleted successfully for user at id: {}", accountId);
        } else {
            objlog.debug("Can't delete user role at: {}", accountId);
        }
    });
}

// The agent role goes with the account, and the switch's agent with the role, as `roleagent delete` takes them: what
// the switch holds of the login's goes, whether or not the role is still there, as a delete that lost its answer may
// have left it. The account stays until then, so that the login's next delete finishes it. An agent of the name that is
// a number's or a useragent's stays.
std::string deleteUnderLock(Sql& users, const LoginLock& lock, std::string_view login) {
    const auto accountIds = users.column("SELECT id FROM m_user WHERE username = $1", login);
    auto stores = copyStores();
    if (findCopies(stores, login) == std::array{false, false} && accountIds.empty()) {
        return fmt::format("user: {} does not exists\n", login);
    }
    // An agent made before the record of logins' agents was kept gets it while the role still names it as the login's.
    if (std::ranges::any_of(accountIds, [&](const std::string& id) { return holdsAgentRole(users, id); })) {
        recordLoginAgent(stores[0].db, login);
    }
    for (const std::string& id : accountIds) {
        userRoleDelete(users, id);
    }
    if (std::ranges::any_of(accountIds, [&](const std::string& id) { return holdsAgentRole(users, id); }) ||
        !removeLeftAgent(stores[0].db, login)) {
        return "\n";
    }
    bool removed = accounts.remove(users, login);
    for (CopyStore& store : stores) {
        Transaction transaction(store.db);
        removed |= accountCopies.remove(store.db, login);
        lock.commitWhileHeld(transaction);
    }
    return removed ? fmt::format("user: {} deleted sucessfully\n", login) : "\n";
}

std::string userDelete(Sql& users, std::string_view login) {
    return underLoginLock(users, login, "\n",
                          [&](const LoginLock& lock) { return deleteUnderLock(users, lock, login); });
}

}  // namespace

std::string usersPwd::create(const Words& words) {
    if (words.orEmpty(2).empty()) {
        return "error-user command use: user create 'loginid'";
    }
    const Failure failure{.log = createLog, .reply = "\n", .verbLog = "Exception at usersPwd Error: "};
    return change(On::users, failure, [&](Sql& users) { return userCreate(users, toLower(words[2])); });
}

std::string usersPwd::read(const Words& words) {
    if (words.orEmpty(2).empty()) {
        return "error-user command use: user read 'loginid/all'";
    }
    const Failure failure{.log = readLog, .reply = "\n", .verbLog = "Exception at userPwd Error:"};
    return show(On::users, failure,
                [&](Sql& users) { return isAll(words[2]) ? userList(users) : userRead(users, toLower(words[2])); });
}

std::string usersPwd::delete_(const Words& words) {
    if (words.orEmpty(2).empty()) {
        return "Error-user command use: user delete 'login-id'";
    }
    if (words.is(2, "admin")) {
        return "Not allowed to delete user: " + words[2];
    }
    const Failure failure{
        .log = "Exception at userDelete Error: ", .reply = "\n", .verbLog = "Exception at delete Error: "};
    return change(On::users, failure, [&](Sql& users) { return userDelete(users, words[2]); });
}

}  // namespace trelvon
