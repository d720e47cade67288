#include "users/user_roles.h"

#include "core/agents.h"
#include "core/lost_commits.h"
#include "core/numbering.h"
#include "users/accounts.h"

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

std::string resetAllRoles(Sql& users, const std::string& accountId, std::string_view login) {
    const LoginLock lock(users, login);
    if (const auto agent = assignmentOf(users, accountId, agentRole); agent && agent->exists(users)) {
        executeForAgent(login, callcenter::agentDel(login));
    }
    if (!heldRoles.remove(users, accountId)) {
        return fmt::format("Failed user :{}  reset all role\n", login);
    }
    return fmt::format("users :{} reset all role sucessfully\n", login);
}

std::string userRoleUpdate(Sql& users, std::string_view login, std::string_view code, std::string_view action) {
    const auto accountId = accounts.get(users, login, "id");
    if (!accountId) {
        return fmt::format("user with login-id: {} does not exists\n", login);
    }
    if (isReset(action)) {
        return isAll(code) ? resetAllRoles(users, *accountId, login) : resetRole(users, *accountId, login, code);
    }
    return equalsIgnoreCase(action, "set") ? setRole(users, *accountId, login, code) : actionUsage;
}

// The agent role.

// The queue that an extension serves as an agent, if any.
std::optional<std::string> queueOf(Sql& db, std::string_view extension) {
    return db.value("SELECT agentqueue FROM pbx.m_agentqueue WHERE agent = $1", extension);
}

std::string alreadyAnAgent(std::string_view login) {
    return fmt::format("ROLE_AGENT already defined for user with login id: {}\n", login);
}

// What a change of the agent role answers after its commit was lost, given what the server kept of it, on a new
// connection under the login's lock taken again. Nothing is the change's failure.
using AnswerAfterLoss = std::function<std::optional<std::string>(Sql& again, Outcome outcome)>;

// Commits a change of the agent role, made under the login's lock. Refused on a working connection, which still holds
// the lock, nothing of it landed: takeBack runs there, and the commit's error is thrown. Lost with its connection, the
// commit may have landed all the same, and the lock is gone with the connection: whether it landed is asked of the
// server once any command that came meanwhile is done, and afterLoss answers from that; the commit's error is thrown
// when it has no answer, or when that cannot be known. Nothing when the commit landed as it was sent.
std::optional<std::string> commitAgentRole(Transaction& transaction, Sql& users, std::string_view login,
                                           const std::function<void(Sql&)>& takeBack,
                                           const AnswerAfterLoss& afterLoss) {
    std::optional<TransactionId> id;
    try {
        id = currentTransactionId(users);
        transaction.commit();
        return std::nullopt;
    } catch (const SqlError& error) {
        if (!users.isLost()) {
            if (takeBack) {
                takeBack(users);
            }
            throw;
        }
        std::optional<std::string> answer;
        underLockAgain(
            LockOf::login, login,
            [&](Sql& again) {
                answer = afterLoss(again, outcomeOf(again, id));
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

// The switch's agent follows the role: both are there, or neither. Each command of the role holds the login's lock.
std::string addAgent(Sql& users, const Assignment& agent, std::string_view login, std::string_view extension) {
    const LoginLock lock(users, login);
    if (agent.exists(users)) {
        return alreadyAnAgent(login);
    }
    if (!parseInt(extension)) {
        return failedToSetAgentRole(login);
    }
    Sql db = appConfig::getInstance().getDbConnection();
    Sql apps = appConfig::getInstance().gettavroAppsConnection();
    const auto queue = queueOf(db, extension);

    // An account that held the role without being an agent of the switch could not be added again.
    Transaction transaction(users);
    if (!agent.insert(users)) {
        return "\n";
    }
    if (!roleAgentConfig(users, apps, login, queue.value_or(""), "add", extension)) {
        return failedToSetAgentRole(login);
    }
    const std::string added = fmt::format("user:{} updated role agent sucessfully\n", login);
    // An agent of the switch without the role would be one that no command of the account removes.
    const auto takeBack = [&](Sql& on) { roleAgentConfig(on, apps, login, "", "delete", ""); };
    // When the commit did not land, another add may have given the role meanwhile, after this one told the switch:
    // this add then comes after that one, and its tier goes unless the extension that the account now has serves its
    // queue. What lost the connection, such as a restart of the server, may have broken the others too.
    const auto answerAsItIs = [&](Sql& again, Outcome outcome) -> std::optional<std::string> {
        if (outcome == Outcome::committed) {
            return added;
        }
        if (agent.exists(again)) {
            Sql dbAgain = appConfig::getInstance().getDbConnection();
            const auto contact = accounts.get(again, login, "contactno");
            if (queue && (!contact || queueOf(dbAgain, *contact) != queue)) {
                executeForAgent(login, callcenter::tierDel(*queue, login));
            }
            return alreadyAnAgent(login);
        }
        Sql appsAgain = appConfig::getInstance().gettavroAppsConnection();
        roleAgentConfig(again, appsAgain, login, "", "delete", "");
        return std::nullopt;
    };
    return commitAgentRole(transaction, users, login, takeBack, answerAsItIs).value_or(added);
}

// The switch's agent goes once the role has gone, also when the delete's commit landed with its answer lost; while the
// role stays, so does the agent.
std::string deleteAgent(Sql& users, const Assignment& agent, std::string_view login) {
    const LoginLock lock(users, login);
    if (!agent.exists(users)) {
        return notAnAgent(login);
    }
    Transaction transaction(users);
    if (!agent.remove(users)) {
        return "Error at user role agent delete\n";
    }
    const std::string deleted = fmt::format("user:{}  role agent deleted sucessfully\n", login);
    // The switch needs only the name, so a malformed extension must not keep the agent there.
    const auto removeFromSwitch = [&](Sql& on) {
        Sql apps = appConfig::getInstance().gettavroAppsConnection();
        roleAgentConfig(on, apps, login, "", "delete", "");
    };
    const auto answerAsItIs = [&](Sql& again, Outcome outcome) -> std::optional<std::string> {
        if (outcome != Outcome::committed) {
            return std::nullopt;
        }
        removeFromSwitch(again);
        return deleted;
    };
    if (auto answer = commitAgentRole(transaction, users, login, nullptr, answerAsItIs)) {
        return *answer;
    }
    removeFromSwitch(users);
    return deleted;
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

std::string storeAgentSetting(Sql& users, std::string_view login, std::string_view extension,
                              const AgentSetting& setting, std::string_view value) {
    Sql apps = appConfig::getInstance().gettavroAppsConnection();
    if (!setting.store(users, accounts, login, value) || !setting.store(apps, accountCopies, login, value)) {
        return fmt::format("Error at {} update for agent\n", setting.word);
    }
    if (!setting.switchKey.empty()) {
        executeForAgent(login, callcenter::agentSet(setting.switchKey, login, setting.switchValue(value, extension)));
    }
    return fmt::format("{}: {} updated successfully at user: {}\n", setting.word,
                       setting.word == "sippassword" ? "****" : value, login);
}

}  // namespace

std::string userRolesUpdate(Sql& users, std::string_view login, const Words& words) {
    std::string replies;
    for (const std::string& code : split(toUpper(words[5]), ',')) {
        replies += attemptSql({.log = "Exception at userRoleUpdate Error: ", .reply = "\n"},
                              [&] { return userRoleUpdate(users, login, code, words[4]); });
    }
    return replies;
}

std::string userRoleAgentAdd(Sql& users, std::string_view login, const Words& words) {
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

bool isAgentOption(std::string_view word) {
    return isOneOf(word, {"status", "shift"}) || findWord(agentSettings, word) != nullptr;
}

std::string updateRoleAgent(Sql& users, std::string_view login, const Words& words) {
    const std::string& option = words[4];
    const std::string& value = words[5];
    if (option == "status") {
        return setAgentStatus(login, value);
    }
    // One command of the role at a time: a setting is not told to the switch for an agent that a delete has removed.
    const LoginLock lock(users, login);
    const Rows rows = users.query("SELECT id, contactno FROM m_user WHERE username = $1", login);
    if (rows.empty()) {
        return fmt::format("user: {} does not exists\n", login);
    }
    const auto agent = assignmentOf(users, rows.back().text("id"), agentRole);
    if (!agent) {
        return "no role exists as roleagent\n";
    }
    if (!agent->exists(users)) {
        return notAnAgent(login);
    }
    const AgentSetting* setting = findWord(agentSettings, option, Case::exact);
    if (!setting) {
        throw SqlError(fmt::format("no column holds the option {}", option));
    }
    return storeAgentSetting(users, login, rows.back().text("contactno"), *setting, value);
}

}  // namespace trelvon
