#include "users/login_follow.h"

#include "core/agent_owners.h"
#include "core/agents.h"
#include "core/lost_commits.h"
#include "platform/crypto.h"
#include "users/accounts.h"
#include "users/user_roles.h"

namespace trelvon {
namespace {

// The copy of an account's fields; with its agent's settings, in the copy that holds them (the application
// database's). An extension that is no integer has none.
bool copyFollows(Sql& copies, std::string_view login, const Row& account, bool withAgent) {
    if (!accountCopies.has(copies, login) &&
        copies.execute(
            "INSERT INTO users.m_users (loginid, isdisabled, password, createdby) VALUES ($1, false, $2, 'cmd')", login,
            toHex(randomBytes(16))) == 0) {
        return false;
    }
    const auto cell = [&](std::string_view column) {
        return account.isNull(column) ? std::nullopt : std::optional(account.text(column));
    };
    if (copies.execute("UPDATE users.m_users SET extension = $1, isdisabled = ($2::integer = 0), firstname = $3,"
                       " emailid = $4 WHERE loginid = $5",
                       parseInt(account.text("contactno")), cell("enabled"), cell("description"), cell("emailid"),
                       login) == 0) {
        return false;
    }
    return !withAgent ||
           copies.execute(
               "UPDATE users.m_users SET isondemand = $1, autoans = $2, maxnoanswer = $3, wrapuptime = $4,"
               " rejectdelaytime = $5, busydelaytime = $6, noanswerdelaytime = $7, calltimeout = $8,"
               " agentshiftid = $9, sippass = $10 WHERE loginid = $11",
               cell("isondemand"), cell("autoans"), cell("maxnoanswer"), cell("wrapuptime"), cell("rejectdelaytime"),
               cell("busydelaytime"), cell("noanswerdelaytime"), cell("calltimeout"), cell("agentshiftid"),
               cell("sippass"), login) > 0;
}

bool copiesFollowAccount(Sql& users, std::string_view login) {
    const Rows account = users.query(
        "SELECT contactno, isondemand, autoans, maxnoanswer, wrapuptime, rejectdelaytime, busydelaytime,"
        " noanswerdelaytime, calltimeout, agentshiftid, sippass, enabled, description, emailid"
        " FROM m_user WHERE username = $1",
        login);
    bool followed = true;
    auto stores = copyStores();
    for (CopyStore& store : stores) {
        try {
            if (account.empty()) {
                accountCopies.remove(store.db, login);
            } else if (!copyFollows(store.db, login, account.back(), &store == stores.data())) {
                followed = false;
            }
        } catch (const std::exception& error) {
            objlog.error("The copy of {} in the {} database does not follow its account: {}", login, store.name,
                         error.what());
            followed = false;
        }
    }
    return followed;
}

}  // namespace

bool switchFollowsRole(Sql& users, std::string_view login) {
    const Rows account = users.query(
        "SELECT id, contactno, isondemand, maxnoanswer, wrapuptime, rejectdelaytime, busydelaytime,"
        " noanswerdelaytime, calltimeout FROM m_user WHERE username = $1",
        login);
    Sql apps = appConfig::getInstance().gettavroAppsConnection();
    if (account.empty() || !holdsAgentRole(users, account.back().text("id"))) {
        return removeLeftAgent(apps, login);
    }
    const Row& agent = account.back();
    try {
        // The record names the login's agent before the switch is told of it.
        recordLoginAgent(apps, login);
    } catch (const SqlError& error) {
        objlog.error("The agent of {} is not recorded as the login's: {}", login, error.what());
        return false;
    }
    Sql db = appConfig::getInstance().getDbConnection();
    return switchFollowsAccount(db, apps, login,
                                {.extension = agent.text("contactno"),
                                 .settings = {.isondemand = agent.flag("isondemand"),
                                              .maxnoanswer = static_cast<int>(agent.integer("maxnoanswer")),
                                              .wraptime = static_cast<int>(agent.integer("wrapuptime")),
                                              .rejectdelaytime = static_cast<int>(agent.integer("rejectdelaytime")),
                                              .busydelaytime = static_cast<int>(agent.integer("busydelaytime")),
                                              .noanswerdelaytime = static_cast<int>(agent.integer("noanswerdelaytime")),
                                              .calltimeout = static_cast<int>(agent.integer("calltimeout"))}});
}

bool followWhatIsStored(Sql& users, std::string_view login) {
    const bool copies = copiesFollowAccount(users, login);
    return switchFollowsRole(users, login) && copies;
}

namespace {

bool followIfLost(const LoginLock& lock, std::string_view login) {
    if (!lock.isLostAfterItsWrites()) {
        return true;
    }
    objlog.error(
        "The lock of {} was lost during a write that stood on it: the switch and the copies follow what the "
        "login holds, under the lock taken again",
        login);
    const auto followed = underLockAgain(
        LockOf::login, login, [&](Sql& again) { return followWhatIsStored(again, login); },
        MadeAgain::outsideTransaction);
    if (followed != true) {
        objlog.error("The switch and the copies of {} are not known to follow what the login holds", login);
    }
    return followed == true;
}

}  // namespace

std::string underLoginLock(Sql& users, std::string_view login, std::string_view failed,
                           const std::function<std::string(const LoginLock& lock)>& work) {
    const LoginLock lock(users, login);
    std::string answer;
    try {
        answer = work(lock);
    } catch (...) {
        followIfLost(lock, login);
        throw;
    }
    return followIfLost(lock, login) ? answer : std::string(failed);
}

}  // namespace trelvon
