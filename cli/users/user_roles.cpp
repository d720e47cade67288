#include "users/user_roles.h"

#include "core/agent_owners.h"
#include "core/agents.h"
#include "core/lost_commits.h"
#include "core/numbering.h"
#include "users/accounts.h"
#include "users/login_follow.h"

namespace trelvon {
namespace {

constexpr char actionUsage[] =
    "Error-user command use: user update 'login-id' role  set 'role (can be multiple but comma seperated)'\n"
    "or user update 'login-id' role  reset 'role (can be multiple but comma seperated)'/'all'\n";

// An account and a role, by their ids.
struct Assignment {
    std::string account;
    std::string role;

    bool exists(Sql& users) const {
        return users.exists(R"(SELECT 1 FROM m_userrole WHERE "user" = $1 AND role = $2)", account, role);
    }
    bool insert(Sql& users) const {
        return users.execute(R"(INSERT INTO m_userrole ("user", role) VALUES ($1, $2))", account, role) > 0;
    }
    bool remove(Sql& users) const {
        return users.execute(R"(DELETE FROM m_userrole WHERE "user" = $1 AND role = $2)", account, role) > 0;
    }
};

// Nothing when there is no such role.
std::optional<Assignment> assignmentOf(Sql& users, const std::string& accountId, std::string_view code) {
    const auto roleId = roles.get(users, code, "id");
    return roleId ? std::optional(Assignment{accountId, *roleId}) : std::nullopt;
}

std::string failedToSetAgentRole(std::string_view login) {
    return fmt::format("Failed to set role:{} for user:{}\n", agentRole, login);
}

std::string notAnAgent(std::string_view login) {
    return fmt::format("user: {} not defined as role agent\n", login);
}

// Ordinary roles.

std::string setRole(Sql& users, const std::string& accountId, std::string_view login, std::string_view code) {
    if (code == agentRole) {
        return failedToSetAgentRole(login);
    }
    const auto assignment = assignmentOf(users, accountId, code);
    if (!assignment) {
        return fmt::format("role: {} does not exists\n", code);
    }
    if (assignment->exists(users)) {
        return fmt::format("user with login-id: {} and role: {} already exists\n", login, code);
    }
    if (!assignment->insert(users)) {
        return fmt::format("Error at role: {} update for user with login-id: {}\n", code, login);
    }
    return fmt::format("role: {} updated successfully for user with login-id: {}\n", code, login);
}

std::string resetRole(Sql& users, const std::string& accountId, std::string_view login, std::string_view code) {
    const auto assignment = assignmentOf(users, accountId, code);
    if (!assignment || !assignment->exists(users)) {
        return "\n";
    }
    if (code == agentRole) {
        return fmt::format("Failed to reset role:{} for user:{}\n", code, login);
    }
    if (!assignment->remove(users)) {
        return fmt::format("Error at role: {} delete for login-id: {}\n", code, login);
    }
    return fmt::format("role: {} deleted successfully for user with login-id: {}\n", code, login);
}

// The switch's agent goes with the role, once the role has gone, as with `roleagent delete`: the reset is done once the
// switch is known to have let it go.
std::string resetAllRoles(Sql& users, const std::string& accountId, std::string_view login) {
    const auto agent = assignmentOf(users, accountId, agentRole);
    const bool wasAnAgent = agent && agent->exists(users);
    Sql apps = appConfig::getInstance().gettavroAppsConnection();
    if (wasAnAgent) {
        recordLoginAgent(apps, login);
    }
    const bool removed = heldRoles.remove(users, accountId);
    const bool agentGone =
        wasAnAgent ? removeSwitchAgent(apps, login) && forgetLoginAgent(apps, login) : removeLeftAgent(apps, login);
    if (!removed || !agentGone) {
        return fmt::format("Failed user :{}  reset all role\n", login);
    }
    return fmt::format("users :{} reset all role sucessfully\n", login);
}

std::string roleUpdateUnderLock(Sql& users, std::string_view login, std::string_view code, std::string_view action) {
    const auto accountId = accounts.get(users, login, "id");
    if (!accountId) {
        return fmt::format("user with login-id: {} does not exists\n", login);
    }
    if (isReset(action)) {
        return isAll(code) ? resetAllRoles(users, *accountId, login) : resetRole(users, *accountId, login, code);
    }
    return equalsIgnoreCase(action, "set") ? setRole(users, *accountId, login, code) : actionUsage;
}

// What the login holds is read, and written, by one command at a time.
std::string userRoleUpdate(Sql& users, std::string_view login, std::string_view code, std::string_view action) {
    const std::string failed =
        isReset(action) && isAll(code) ? fmt::format("Failed user :{}  reset all role\n", login) : "\n";
    return underLoginLock(users, login, failed,
                          [&](const LoginLock&) { return roleUpdateUnderLock(users, login, code, action); });
}

// The agent role.

// The queue that an extension serves as an agent, if any.
std::optional<std::string> queueOf(Sql& db, std::string_view extension) {
    return db.value("SELECT agentqueue FROM pbx.m_agentqueue WHERE agent = $1", extension);
}

std::string alreadyAnAgent(std::string_view login) {
    return fmt::format("ROLE_AGENT already defined for user with login id: {}\n", login);
}

// The switch's agent follows the login's agent role: both are there, or neither. Each command of the role holds the
// login's lock. A command that cannot know what its commit left leaves the two as they stand, and the next command of
// the login finishes them: a delete, or an add, of a login without the role first removes what the switch holds of its
// agent, which an add whose commit did not land, or a delete whose late step could not run, may have left there.

// After a lost commit, under the login's lock taken again, the switch is made to follow the role as it now stands,
// whatever the command meant: a later command may have changed the role since. Without the role the agent goes. With
// it, the agent stays, as the command that gave it made it; a tier that this command told the switch of, of the
// queue given, goes unless the extension that the account now has serves that queue. False where the switch is not
// known to follow.
bool followTheRole(Sql& again, const Assignment& agent, std::string_view login,
                   const std::optional<std::string>& queueTold) {
    Sql apps = appConfig::getInstance().gettavroAppsConnection();
    if (!agent.exists(again)) {
        return removeLeftAgent(apps, login);
    }
    if (queueTold) {
        Sql db = appConfig::getInstance().getDbConnection();
        const auto contact = accounts.get(again, login, "contactno");
        if (!contact || queueOf(db, *contact) != queueTold) {
            const ConsoleAnswer answer = executeForAgent(login, callcenter::tierDel(*queueTold, login));
            if (!tierIsAsAsked(apps, answer, *queueTold, login, false)) {
                return false;
            }
        }
    }
    return switchFollowsRole(again, login);
}

// What a change of the agent role answers after its commit was lost, given what the server kept of it (nothing where
// that cannot be known), on a new connection under the login's lock taken again. Nothing is the change's failure.
using AnswerAfterLoss = std::function<std::optional<std::string>(Sql& again, std::optional<Outcome> outcome)>;

// Commits a change of the agent role, made under the login's lock, whose switch commands before the commit told it of
// the queue given, if any. Refused on a working connection, which still holds the lock, nothing of it landed: the
// switch follows the role as it stands, and the commit's error is thrown. Lost with its connection, the commit may
// have landed all the same, and the lock is gone with the connection: once any command that came meanwhile is done,
// the switch follows the role as it then stands, and afterLoss answers from what the server kept of the commit; the
// commit's error is thrown when it has no answer, or when the switch is not known to follow. Nothing when the commit
// landed as it was sent.
std::optional<std::string> commitAgentRole(Transaction& transaction, Sql& users, const Assignment& agent,
                                           std::string_view login, const std::optional<std::string>& queueTold,
                                           const AnswerAfterLoss& afterLoss) {
    std::optional<TransactionId> id;
    try {
        id = currentTransactionId(users);
        transaction.commit();
        return std::nullopt;
    } catch (const SqlError& error) {
        if (!users.isLost()) {
            followTheRole(users, agent, login, queueTold);
            throw;
        }
        std::optional<std::string> answer;
        underLockAgain(
            LockOf::login, login,
            [&](Sql& again) {
                const std::optional<Outcome> outcome = knownOutcomeOf(again, id);
                if (followTheRole(again, agent, login, queueTold)) {
                    answer = afterLoss(again, outcome);
                }
                if (!outcome) {
                    objlog.error("Whether the change of the agent role of {} landed cannot be known", login);
                }
                return true;
            },
            MadeAgain::outsideTransaction);
        if (answer) {
            objlog.error("The commit of the agent role of {} was lost: {}", login, error.what());
            return answer;
        }
        throw;
    }
}

std::string addAgent(Sql& users, const Assignment& agent, std::string_view login, std::string_view extension) {
    // Where the switch does not follow the role, however that came about, it is brought back to it.
    if (agent.exists(users)) {
        return switchFollowsRole(users, login) ? alreadyAnAgent(login) : failedToSetAgentRole(login);
    }
    if (!parseInt(extension)) {
        return failedToSetAgentRole(login);
    }
    Sql db = appConfig::getInstance().getDbConnection();
    Sql apps = appConfig::getInstance().gettavroAppsConnection();
    const auto queue = queueOf(db, extension);
    // So that no tier of another queue stays beside the new one.
    if (!removeLeftAgent(apps, login)) {
        return failedToSetAgentRole(login);
    }
    // What the switch holds of the name now is a number's or a useragent's, which the login does not take over.
    {
        const CheckLock name(apps, agentNameSpace, login);
        if (apps.exists("SELECT 1 FROM agents WHERE name = $1 UNION ALL SELECT 1 FROM tiers WHERE agent = $1", login) ||
            isNumbersAgent(apps, login) || isUseragentsAgent(apps, login)) {
            return fmt::format("agent: {} already exists\n", login);
        }
        recordLoginAgent(apps, login);
    }

    // An account that held the role without being an agent of the switch could not be added again.
    std::optional<Transaction> transaction(std::in_place, users);
    if (!agent.insert(users)) {
        return "\n";
    }
    if (!roleAgentConfig(users, apps, login, queue.value_or(""), "add", extension)) {
        // The role is not given, so what the switch took of its agent goes again.
        transaction.reset();
        removeLeftAgent(apps, login);
        return failedToSetAgentRole(login);
    }
    const std::string added = fmt::format("user:{} updated role agent sucessfully\n", login);
    // When the commit did not land, another add may have given the role meanwhile, after this one told the switch:
    // this add then comes after that one.
    const auto answerAsItIs = [&](Sql& again, std::optional<Outcome> outcome) -> std::optional<std::string> {
        if (outcome == Outcome::committed) {
            return added;
        }
        if (outcome == Outcome::aborted && agent.exists(again)) {
            return alreadyAnAgent(login);
        }
        return std::nullopt;
    };
    return commitAgentRole(*transaction, users, agent, login, queue, answerAsItIs).value_or(added);
}

constexpr char agentNotDeleted[] = "Error at user role agent delete\n";

// A delete is done once the switch is known to have let the agent go; the login's next delete finishes one that is not.
std::string deleteAgent(Sql& users, const Assignment& agent, std::string_view login) {
    Sql apps = appConfig::getInstance().gettavroAppsConnection();
    if (!agent.exists(users)) {
        return removeLeftAgent(apps, login) ? notAnAgent(login) : agentNotDeleted;
    }
    // An agent made before the record was kept gets it, in case its removal is left to the login's next command.
    recordLoginAgent(apps, login);
    Transaction transaction(users);
    if (!agent.remove(users)) {
        return agentNotDeleted;
    }
    const std::string deleted = fmt::format("user:{}  role agent deleted sucessfully\n", login);
    // A delete whose commit landed stands, also where a later add has given the role again since, whose agent stays.
    const auto answerAsItIs = [&](Sql& /*again*/, std::optional<Outcome> outcome) -> std::optional<std::string> {
        return outcome == Outcome::committed ? std::optional(deleted) : std::nullopt;
    };
    if (auto answer = commitAgentRole(transaction, users, agent, login, std::nullopt, answerAsItIs)) {
        return *answer;
    }
    // The switch needs only the name, so a malformed extension must not keep the agent there.
    return roleAgentConfig(users, apps, login, "", "delete", "") && forgetLoginAgent(apps, login) ? deleted
                                                                                                  : agentNotDeleted;
}

// An agent's settings.

std::string valueItself(std::string_view value, std::string_view /*extension*/) {
    return std::string(value);
}

std::string contactWithTimeout(std::string_view seconds, std::string_view extension) {
    return agentContact(extension, seconds);
}

std::string availability(std::string_view onDemand, std::string_view /*extension*/) {
    return isOn(onDemand) ? "Available (On Demand)" : "Available";
}

struct AgentSetting : Option {
    // What the switch calls it; empty when the switch is not told.
    std::string_view switchKey;
    std::string (*switchValue)(std::string_view value, std::string_view extension) = valueItself;
};

constexpr AgentSetting agentSettings[] = {
    {{"wraptime", "wrapuptime"}, "wrap_up_time"},
    {{"maxnoanswer", "maxnoanswer"}, "max_no_answer"},
    {{"noanswerdelay", "noanswerdelaytime"}, "no_answer_delay_time"},
    {{"busydelay", "busydelaytime"}, "busy_delay_time"},
    {{"rejectdelay", "rejectdelaytime"}, "reject_delay_time"},
    {{"calltimeout", "calltimeout"}, "contact", contactWithTimeout},
    {{"isondemand", "isondemand", as::onOff}, "status", availability},
    {{"autoanswer", "autoans", as::onOff}},
    {{"sippassword", "sippass"}},
};

// The status lives only in the switch, so what the switch did not take has not been done.
std::string setAgentStatus(std::string_view login, std::string_view value) {
    const bool logsIn = equalsIgnoreCase(value, "login");
    if (!executeForAgent(login, callcenter::agentSet("status", login, logsIn ? "Available" : "Logged Out"))
             .succeeded()) {
        return "Error at status update for agent\n";
    }
    return fmt::format("user: {} Status: {} updated successfylly\n", login, value);
}

// The copy is committed while the login's lock, held on the users database, is known held.
std::string storeAgentSetting(Sql& users, const LoginLock& lock, std::string_view login, std::string_view extension,
                              const AgentSetting& setting, std::string_view value) {
    Sql apps = appConfig::getInstance().gettavroAppsConnection();
    if (!setting.store(users, accounts, login, value)) {
        return fmt::format("Error at {} update for agent\n", setting.word);
    }
    Transaction copy(apps);
    if (!setting.store(apps, accountCopies, login, value)) {
        return fmt::format("Error at {} update for agent\n", setting.word);
    }
    lock.commitWhileHeld(copy);
    // The switch's is the value that calls meet.
    if (!setting.switchKey.empty() &&
        !isDoneBySwitch(executeForAgent(login, callcenter::agentSet(setting.switchKey, login,
                                                                    setting.switchValue(value, extension))),
                        setting.switchKey, login)) {
        return fmt::format("Error at {} update for agent\n", setting.word);
    }
    return fmt::format("{}: {} updated successfully at user: {}\n", setting.word,
                       setting.word == "sippassword" ? "****" : value, login);
}

}  // namespace

bool removeLeftAgent(Sql& apps, std::string_view login) {
    try {
        // An agent of the name that the record does not give the login is another's, and stays.
        if (!isRecordedLoginAgent(apps, login)) {
            return true;
        }
    } catch (const SqlError& error) {
        objlog.error("Whether the switch's agent {} is the login's cannot be read: {}", login, error.what());
        return false;
    }
    if (!switchHoldsAgentOf(apps, login)) {
        return forgetLoginAgent(apps, login);
    }
    objlog.warn("The switch holds an agent of {}, which does not hold the agent role: it is removed", login);
    // The removal writes no account.
    Sql users = appConfig::getInstance().getusersConnection();
    return roleAgentConfig(users, apps, login, "", "delete", "") && forgetLoginAgent(apps, login);
}

std::string userRolesUpdate(Sql& users, std::string_view login, const Words& words) {
    std::string replies;
    for (const std::string& code : split(toUpper(words[5]), ',')) {
        replies += attemptSql({.log = "Exception at userRoleUpdate Error: ", .reply = "\n"},
                              [&] { return userRoleUpdate(users, login, code, words[4]); });
    }
    return replies;
}

namespace {

std::string roleAgentUnderLock(Sql& users, std::string_view login, const Words& words) {
    const auto accountId = accounts.get(users, login, "id");
    if (!accountId) {
        return noSuchLoginId(login);
    }
    const auto agent = assignmentOf(users, *accountId, agentRole);
    if (!agent) {
        return "no role exists as ROLE_AGENT\n";
    }
    return words.is(4, "add") ? addAgent(users, *agent, login, words[5]) : deleteAgent(users, *agent, login);
}

}  // namespace

std::string userRoleAgentAdd(Sql& users, std::string_view login, const Words& words) {
    const std::string failed = words.is(4, "add") ? failedToSetAgentRole(login) : agentNotDeleted;
    return underLoginLock(users, login, failed,
                          [&](const LoginLock&) { return roleAgentUnderLock(users, login, words); });
}

bool isAgentOption(std::string_view word) {
    return isOneOf(word, {"status", "shift"}) || findWord(agentSettings, word) != nullptr;
}

namespace {

std::string agentOptionUnderLock(Sql& users, const LoginLock& lock, std::string_view login, const Words& words) {
    const std::string& option = words[4];
    const std::string& value = words[5];
    const Rows rows = users.query("SELECT id, contactno FROM m_user WHERE username = $1", login);
    if (rows.empty()) {
        return fmt::format("user: {} does not exists\n", login);
    }
    const auto agent = assignmentOf(users, rows.back().text("id"), agentRole);
    if (!agent) {
        return "no role exists as roleagent\n";
    }
    if (!agent->exists(users)) {
        // What the switch holds of the login without the role goes at its next command.
        Sql apps = appConfig::getInstance().gettavroAppsConnection();
        removeLeftAgent(apps, login);
        return notAnAgent(login);
    }
    // Where the switch does not follow the role, however that came about, it is brought back to it first.
    if (!switchFollowsRole(users, login)) {
        return fmt::format("Error at {} update for agent\n", option);
    }
    if (option == "status") {
        return setAgentStatus(login, value);
    }
    const AgentSetting* setting = findWord(agentSettings, option, Case::exact);
    if (!setting) {
        throw SqlError(fmt::format("no column holds the option {}", option));
    }
    return storeAgentSetting(users, lock, login, rows.back().text("contactno"), *setting, value);
}

}  // namespace

// One command of the role at a time: a setting is not told to the switch for an agent that a delete has removed, nor a
// status: an agent that the switch holds without the role would take the queue's calls.
std::string updateRoleAgent(Sql& users, std::string_view login, const Words& words) {
    return underLoginLock(users, login, fmt::format("Error at {} update for agent\n", words[4]),
                          [&](const LoginLock& lock) { return agentOptionUnderLock(users, lock, login, words); });
}

}  // namespace trelvon
