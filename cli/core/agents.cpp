#include "core/agents.h"

#include "core/app_config.h"
#include "core/checks.h"
#include "core/failure.h"
#include "core/numbering.h"
#include "platform/text.h"

namespace trelvon {
namespace {

// The agent is there once the switch has taken it and its contact, which makes it reachable, whichever of its other
// values the switch refuses; its tier of a queue given, once the switch holds that too.
bool updateAgent(Sql& apps, std::string_view name, std::string_view queue, const std::string& contact,
                 const AgentDefaults& defaults) {
    if (!addSwitchAgent(apps, name)) {
        return false;
    }
    if (!setUpSwitchAgent(name, callcenter::agentSetup(name, "Logged Out", "Waiting", contact, defaults))) {
        return false;
    }
    const ConsoleAnswer tier = executeForAgent(name, callcenter::tierAdd(queue, name));
    return queue.empty() || tierIsAsAsked(apps, tier, queue, name, true);
}

struct AccountStore {
    SqlText table;
    SqlText extensionColumn;
    SqlText nameColumn;
    std::string_view storedLog;
    std::string_view noRowLog;
};

constexpr AccountStore account{"m_user", "contactno", "username", "user data updated successfully at user",
                               "Error at: user data update"};
constexpr AccountStore accountCopy{"users.m_users", "extension", "loginid", "user data updated successfully at tavro",
                                   "Error at: user data update at tavro"};

bool storeDefaults(Sql& db, const AccountStore& store, std::string_view name, std::string_view extension,
                   const AgentDefaults& defaults) {
    const SqlText statement = SqlText::compose(
        "UPDATE {} SET isondemand = $1, maxnoanswer = $2, wrapuptime = $3, rejectdelaytime = $4, busydelaytime = $5,"
        " noanswerdelaytime = $6, calltimeout = $7, sippass = '', autoans = false, agentshiftid = 0, {} = $8"
        " WHERE {} = $9",
        {store.table, store.extensionColumn, store.nameColumn});
    if (db.execute(statement, defaults.isondemand, defaults.maxnoanswer, defaults.wraptime, defaults.rejectdelaytime,
                   defaults.busydelaytime, defaults.noanswerdelaytime, defaults.calltimeout, extension, name) == 0) {
        objlog.error("{}", store.noRowLog);
        return false;
    }
    objlog.debug("{}", store.storedLog);
    return true;
}

bool giveAgentRole(Sql& users, Sql& apps, std::string_view name, std::string_view queue, std::string_view extension) {
    if (!parseInt(extension)) {
        throw std::invalid_argument(fmt::format("the extension {} is not an integer", extension));
    }
    const AgentDefaults defaults = agentDefaults(appConfig::readAppConfig());
    const std::string contact = agentContact(extension, std::to_string(defaults.calltimeout));
    if (!storeDefaults(users, account, name, extension, defaults) ||
        !storeDefaults(apps, accountCopy, name, extension, defaults)) {
        return false;
    }
    return updateAgent(apps, name, queue, contact, defaults);
}

}  // namespace

AgentDefaults agentDefaults(const Properties& settings) {
    const auto number = [&](std::string_view key) {
        const std::string value = settings.get(key);
        return isNumeric(value) ? toInt(value) : 0;
    };
    return {.isondemand = settings.get("isondemand") == "true",
            .maxnoanswer = number("maxnoanswer"),
            .wraptime = number("wraptime"),
            .rejectdelaytime = number("rejectdelaytime"),
            .busydelaytime = number("busydelaytime"),
            .noanswerdelaytime = number("noanswerdelaytime"),
            .calltimeout = number("calltimeout")};
}

std::optional<std::string> gatewayDialString(std::string_view number) {
    return gatewayDialString(number, number);
}

std::optional<std::string> gatewayDialString(std::string_view number, std::string_view unitOf) {
    Sql db = appConfig::getInstance().getDbConnection();
    return gatewayDialString(db, number, unitOf);
}

std::optional<std::string> gatewayDialString(Sql& db, std::string_view number, std::string_view unitOf) {
    const appConfig& config = appConfig::getInstance();
    if (!config.getVoipGateway() || config.getSbcip().empty()) {
        return std::nullopt;
    }
    const std::string rlucode = config.getsingleprofile() ? "" : appConfig::getRluCode(db, unitOf);
    return rlucode.empty()
               ? fmt::format("sofia/internal/{}@{}", number, config.getSbcip())
               : fmt::format("sofia/internal_{}/{}@{}", rlucode, number, appConfig::getVirtualip(db, rlucode));
}

std::string withCallTimeout(std::string_view seconds, std::string_view dialString) {
    return fmt::format("[call_timeout={}]{}", seconds, dialString);
}

std::string agentContact(std::string_view number, std::string_view callTimeout) {
    Sql db = appConfig::getInstance().getDbConnection();
    return agentContact(db, number, callTimeout);
}

std::string agentContact(Sql& db, std::string_view number, std::string_view callTimeout) {
    return withCallTimeout(callTimeout, gatewayDialString(db, number, number).value_or(fmt::format("user/{}", number)));
}

std::string markedContact(std::string_view seconds, std::string_view dialString) {
    return fmt::format("[call_timeout={},sip_h_X-CC_CALL=true]{}", seconds, dialString);
}

ContactParts splitContact(std::string_view contact) {
    const auto bracket = contact.find(']');
    if (bracket == std::string_view::npos) {
        return {"30", std::string(contact)};
    }
    const auto firstVariable = splitKeepingEmpty(contact.substr(0, contact.find_first_of(",]")), '=');
    return {firstVariable.size() > 1 ? firstVariable[1] : "", std::string(contact.substr(bracket + 1))};
}

bool insertSwitchAgent(Sql& apps, std::string_view name, std::string_view contact, int maxNoAnswer) {
    return apps.execute(
               "INSERT INTO agents (name, system, type, contact, status, state, max_no_answer)"
               " VALUES ($1, 'single_box', 'callback', $2, 'Available', 'Waiting', $3)",
               name, contact, maxNoAnswer) > 0;
}

namespace callcenter {

ConsoleCommand agentAdd(std::string_view agent) {
    return {"callcenter_config agent add '{}' 'callback'", agent};
}

ConsoleCommand agentDel(std::string_view agent) {
    return {"callcenter_config agent del '{}'", agent};
}

ConsoleCommand agentSet(std::string_view key, std::string_view agent, std::string_view value) {
    return {"callcenter_config agent set {} '{}' '{}'", key, agent, value};
}

ConsoleCommand agentSetContactNumber(std::string_view agent, std::string_view contact, std::string_view number) {
    return {"callcenter_config agent set contact '{}' '{}' '{}'", agent, contact, number};
}

std::vector<ConsoleCommand> agentSetup(std::string_view agent, std::string_view status, std::string_view state,
                                       std::string_view contact, const AgentDefaults& defaults) {
    return {
        agentSet("status", agent, status),
        agentSet("state", agent, state),
        agentSet("contact", agent, contact),
        agentSet("reject_delay_time", agent, std::to_string(defaults.rejectdelaytime)),
        agentSet("busy_delay_time", agent, std::to_string(defaults.busydelaytime)),
        agentSet("no_answer_delay_time", agent, std::to_string(defaults.noanswerdelaytime)),
        agentSet("max_no_answer", agent, std::to_string(defaults.maxnoanswer)),
        agentSet("wrap_up_time", agent, std::to_string(defaults.wraptime)),
    };
}

ConsoleCommand tierAdd(std::string_view queue, std::string_view agent, std::string_view level,
                       std::string_view position) {
    return {"callcenter_config tier add '{}' '{}' '{}' '{}'", queue, agent, level, position};
}

ConsoleCommand tierDel(std::string_view queue, std::string_view agent) {
    return {"callcenter_config tier del '{}' '{}'", queue, agent};
}

ConsoleCommand tierSet(std::string_view key, std::string_view queue, std::string_view agent, std::string_view value) {
    return {"callcenter_config tier set {} '{}' '{}' '{}'", key, queue, agent, value};
}

ConsoleCommand queueReload(std::string_view queue) {
    return {"callcenter_config queue reload '{}'", queue};
}

}  // namespace callcenter

ConsoleAnswer executeForAgent(std::string_view agent, const ConsoleCommand& command) {
    LoginLock::requireHeldForAgentSteps();
    objlog.debug("execute for agent:{} cmd:{}", agent, command.text());
    const ConsoleAnswer answer = executeCommand(command);
    LoginLock::agentStepStoodOnIt();
    return answer;
}

bool isDoneBySwitch(const ConsoleAnswer& answer, std::string_view step, std::string_view agent) {
    if (answer.succeeded()) {
        return true;
    }
    objlog.error("The switch has not taken {} of {}: {}", step, agent,
                 answer.ran ? trim(answer.output) : "the console did not run");
    return false;
}

bool switchHoldsAgentOf(Sql& apps, std::string_view name) {
    try {
        return apps.exists("SELECT 1 FROM agents WHERE name = $1 UNION ALL SELECT 1 FROM tiers WHERE agent = $1", name);
    } catch (const std::exception& error) {
        objlog.error("Whether the switch holds an agent of {} cannot be read: {}", name, error.what());
        return true;
    }
}

namespace {

// Nothing where the switch's table cannot be read.
std::optional<bool> tableHoldsAgent(Sql& apps, std::string_view name) {
    try {
        return apps.exists("SELECT 1 FROM agents WHERE name = $1", name);
    } catch (const std::exception& error) {
        objlog.error("Whether the switch holds the agent {} cannot be read: {}", name, error.what());
        return std::nullopt;
    }
}

}  // namespace

bool addSwitchAgent(Sql& apps, std::string_view name) {
    if (tableHoldsAgent(apps, name) == true) {
        return true;
    }
    const ConsoleAnswer answer = executeForAgent(name, callcenter::agentAdd(name));
    if (tableHoldsAgent(apps, name) == true) {
        return true;
    }
    isDoneBySwitch(answer, "callcenter_config agent add", name);
    objlog.error("The switch's table holds no agent {}", name);
    return false;
}

bool setUpSwitchAgent(std::string_view name, const std::vector<ConsoleCommand>& setup) {
    const std::string contactStep = fmt::format("callcenter_config agent set contact '{}' ", name);
    for (const ConsoleCommand& command : setup) {
        const ConsoleAnswer answer = executeForAgent(name, command);
        if (command.text().starts_with(contactStep) && !isDoneBySwitch(answer, "the contact", name)) {
            return false;
        }
    }
    return true;
}

// Whatever the switch answers: it refuses to add a tier that it has and to delete one that it lacks, and answers +OK
// to one whose SQL failed. Done only where its table then holds what was asked.
bool tierIsAsAsked(Sql& apps, const ConsoleAnswer& answer, std::string_view queue, std::string_view agent, bool held) {
    try {
        if (apps.exists("SELECT 1 FROM tiers WHERE queue = $1 AND agent = $2", queue, agent) == held) {
            return true;
        }
    } catch (const std::exception& error) {
        objlog.error("Whether the switch holds the tier {} of {} cannot be read: {}", queue, agent, error.what());
        return false;
    }
    objlog.error("The switch's table {} the tier {} of {}: {}", held ? "lacks" : "holds still", queue, agent,
                 answer.ran ? trim(answer.output) : "the console did not run");
    return false;
}

// Whatever the switch answers, as it refuses to delete an agent that it lacks and answers +OK to one whose SQL failed.
bool removeSwitchAgent(Sql& apps, std::string_view name) {
    const ConsoleAnswer answer = executeForAgent(name, callcenter::agentDel(name));
    if (!switchHoldsAgentOf(apps, name)) {
        return true;
    }
    objlog.error("The switch's tables hold an agent of {} still: {}", name,
                 answer.ran ? trim(answer.output) : "the console did not run");
    return false;
}

namespace {

struct AgentTimer {
    std::string_view key;
    int AgentDefaults::* value;
};

constexpr AgentTimer agentTimers[] = {
    {"reject_delay_time", &AgentDefaults::rejectdelaytime},
    {"busy_delay_time", &AgentDefaults::busydelaytime},
    {"no_answer_delay_time", &AgentDefaults::noanswerdelaytime},
    {"max_no_answer", &AgentDefaults::maxnoanswer},
    {"wrap_up_time", &AgentDefaults::wraptime},
};

// The steps that bring the agent that the switch holds to the account; nothing when it agrees.
std::vector<ConsoleCommand> stepsToAccount(const Row& agent, std::string_view name, const std::string& contact,
                                           const AgentDefaults& settings) {
    std::vector<ConsoleCommand> steps;
    const ContactParts held = splitContact(agent.text("contact"));
    if (held.dialString.empty() || held.callTimeout != splitContact(contact).callTimeout) {
        steps.push_back(callcenter::agentSet("contact", name, contact));
    }
    for (const AgentTimer& timer : agentTimers) {
        const std::string value = std::to_string(settings.*timer.value);
        if (agent.text(timer.key) != value) {
            steps.push_back(callcenter::agentSet(timer.key, name, value));
        }
    }
    return steps;
}

}  // namespace

bool switchFollowsAccount(Sql& db, Sql& apps, std::string_view name, const AgentAccount& account) {
    try {
        if (!ConsoleCommand::isPlainOperand(name) || !ConsoleCommand::isPlainOperand(account.extension)) {
            throw std::invalid_argument("a value would change the console commands");
        }
        const std::string contact = agentContact(db, account.extension, std::to_string(account.settings.calltimeout));
        const Rows agents = apps.query(
            "SELECT contact, reject_delay_time, busy_delay_time, no_answer_delay_time, max_no_answer, wrap_up_time"
            " FROM agents WHERE name = $1",
            name);
        std::vector<ConsoleCommand> steps;
        if (agents.empty()) {
            objlog.warn("The switch lacks the agent {}, which holds the agent role: it is added", name);
            if (!addSwitchAgent(apps, name)) {
                return false;
            }
            steps = callcenter::agentSetup(name, "Logged Out", "Waiting", contact, account.settings);
        } else {
            steps = stepsToAccount(agents.back(), name, contact, account.settings);
        }
        for (const ConsoleCommand& step : steps) {
            if (!isDoneBySwitch(executeForAgent(name, step), step.text(), name)) {
                return false;
            }
        }
        const auto queue = db.value("SELECT agentqueue FROM pbx.m_agentqueue WHERE agent = $1", account.extension);
        if (!queue || queue->empty() ||
            apps.exists("SELECT 1 FROM tiers WHERE queue = $1 AND agent = $2", *queue, name)) {
            return true;
        }
        objlog.warn("The switch lacks the tier {} of the agent {}: it is added", *queue, name);
        return tierIsAsAsked(apps, executeForAgent(name, callcenter::tierAdd(*queue, name)), *queue, name, true);
    } catch (const std::exception& error) {
        objlog.error("The switch's agent {} is not known to follow its account: {}", name, error.what());
        return false;
    }
}

bool roleAgentConfig(Sql& users, Sql& apps, std::string_view name, std::string_view queue, std::string_view action,
                     std::string_view extension) {
    try {
        for (const std::string_view value : {name, queue, extension}) {
            if (!ConsoleCommand::isPlainOperand(value)) {
                throw std::invalid_argument("a value would change the console commands");
            }
        }
        if (equalsIgnoreCase(action, "add")) {
            return giveAgentRole(users, apps, name, queue, extension);
        }
        addSwitchAgent(apps, name);
        return removeSwitchAgent(apps, name);
    } catch (const std::exception& error) {
        objlog.error("Exception at roleAgentConfig Error: {}", error.what());
        return false;
    }
}

}  // namespace trelvon
