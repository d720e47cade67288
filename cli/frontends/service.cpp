#include <fmt/chrono.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <map>
#include <thread>

#include "core/cipher.h"
#include "core/failure.h"
#include "core/masking.h"
#include "core/stopping.h"
#include "frontends/common.h"
#include "frontends/modes.h"
#include "frontends/version.h"
#include "platform/mysql.h"
#include "platform/on_demand.h"
#include "platform/secrets.h"
#include "platform/sql.h"
#include "platform/text.h"

namespace trelvon {
namespace {

using namespace std::chrono_literals;

constexpr auto pauseAfterPoll = 1s;
constexpr auto pauseAfterReconnect = 5s;
constexpr auto lookForAStopEvery = 50ms;

// Behind the error text of a command that the loss of the database cut short, once it has run whole.
constexpr std::string_view ranAgainNote = " (ran again after the database was lost)";

// A command that keeps losing a database that answers, as one that outlasts a server's time limit would, is given up
// after so many runs, so that it does not hold up the queue for ever.
constexpr int runsBeforeGivingUp = 3;
constexpr std::string_view givenUpText = "given up after 3 runs that lost a database while it could be reached";

const Logger serviceLog("cliservice");

// What is recorded in a row of the command log once its command has run.
struct Execution {
    std::string id;
    std::string maskedCommand;
    std::string starttime;
    std::string endtime;
    std::string errormesage = "no error";
    // The databases to which a connection broke off, or could not be made, while the command ran: it may have stopped
    // halfway.
    std::vector<DatabaseAddress> lostDatabases;
};

std::string localTimeNow() {
    const auto now = std::chrono::system_clock::now();
    const auto milliseconds = now.time_since_epoch() / 1ms % 1000;
    return fmt::format("{:%F %T}.{:03}", fmt::localtime(std::chrono::system_clock::to_time_t(now)), milliseconds);
}

// A failure's message may quote the command: its secrets, and bytes that the database would never take.
std::string storable(std::string_view message) {
    std::string text = hideSecrets(message);
    std::ranges::replace_if(text, [](unsigned char byte) { return byte < ' ' || byte > '~'; }, '?');
    return text;
}

void runCommand(const userSession& session, const std::string& command, Execution& execution) {
    execution.maskedCommand = pwd_hide(command);
    serviceLog.debug("{}", execution.maskedCommand);
    const HiddenInLogs hidden(secretsOf(command));
    try {
        serviceLog.debug("{}", session.cmdExecute_input(command));
    } catch (const std::exception& error) {
        serviceLog.error("Exception at executeTrelvon()  in userSession :{}", error.what());
        execution.errormesage = "Exception at executeTrelvon() usersession : " + storable(kindAndMessage(error));
    }
}

Execution execute(const DispatchTable& objectWords, const Row& row) {
    Execution execution{.id = row.text("id"), .starttime = localTimeNow()};
    const ConnectionWatch watch;
    const FailedRemovals failedRemovals;
    const userSession session(objectWords, false, row.text("commandexecutedon_serverip"));
    try {
        runCommand(session, decryptContains(row.text("clicommand")), execution);
    } catch (const std::exception& error) {
        execution.errormesage = "exception at decryptcontains () :" + storable(error.what());
        serviceLog.error("{}", execution.errormesage);
    }
    // A number that keeps a way in, as its delete could not remove it, makes the run a failure, whatever it answered.
    if (execution.errormesage == "no error" && !failedRemovals.failures().empty()) {
        execution.errormesage = "error-failed: " + storable(join(failedRemovals.failures(), "; "));
    }
    execution.endtime = localTimeNow();
    execution.lostDatabases = watch.losses();
    return execution;
}

// Whether a new connection to the database answers.
bool answers(const DatabaseAddress& address) {
    try {
        if (address.url.starts_with("jdbc:mysql:")) {
            return MySql(address).exists("SELECT 1");
        }
        return Sql(address).exists("SELECT 1");
    } catch (const std::exception&) {
        return false;
    }
}

// A database's name, which its address ends in; the rest of the address may hold an account.
std::string namesOf(const std::vector<DatabaseAddress>& databases) {
    std::vector<std::string> names;
    for (const DatabaseAddress& database : databases) {
        const std::string_view url = database.url;
        const std::string_view path = url.substr(url.rfind('/') + 1);
        names.emplace_back(path.substr(0, path.find('?')));
    }
    return join(names, ", ");
}

bool record(Sql& db, const Execution& execution) {
    serviceLog.debug("Database updating:");
    try {
        db.execute(
            "UPDATE pbx.t_trelvoncommandslog SET executionstarted = true, executionstarttime = $2,"
            " executionendtime = $3, executed = 'Y', errormesage = $4 WHERE id = $1",
            execution.id, execution.starttime, execution.endtime, execution.errormesage);
    } catch (const SqlError& error) {
        serviceLog.error("Exception in database update (a) :{}", error.what());
        return false;
    }
    serviceLog.debug("db update completed for:{}", execution.maskedCommand);
    return true;
}

class cliservice {
public:
    cliservice(const DispatchTable& objectWords, const Properties& settings)
        : objectWords_(objectWords),
          address_{.url = settings.get("jdbcUrl"),
                   .user = settings.get("jdbcuser"),
                   .password = settings.get("jdbcpassword")} {}

    // Until asked to stop.
    void run() {
        getSwitchdbConnection();
        while (!askedToStop()) {
            if (!isDbConnected()) {
                serviceLog.debug("databse not connected");
                getSwitchdbConnection();
                serviceLog.debug("{}", dbConn ? "switch database connected ...waiting to connected"
                                              : "switch database still not connected ... Trying to connected");
                pause(pauseAfterReconnect);
            } else if (!areBack()) {
                recordTheUnrecorded();
                pause(pauseAfterReconnect);
            } else {
                executeTrelvon();
                pause(pauseAfterPoll);
            }
        }
    }

private:
    void getSwitchdbConnection() {
        try {
            dbConn.emplace(address_).connect();
        } catch (const ConnectionError& error) {
            serviceLog.error("Exception at Create SwitchdbConnection() Error:{}", error.what());
            dbConn.reset();
        }
    }

    bool isDbConnected() {
        if (!dbConn) {
            serviceLog.error("Exist due get NULL connection");
            return false;
        }
        try {
            return dbConn->exists("select 1 as count");
        } catch (const SqlError& error) {
            serviceLog.error("SQLException at isDbconnected() :{}", error.what());
            return false;
        }
    }

    // Whether the databases that the last command lost, and that did not answer then, answer now.
    bool areBack() {
        if (awaited_.empty()) {
            return true;
        }
        std::erase_if(awaited_, answers);
        if (!awaited_.empty()) {
            serviceLog.debug("database {} still not connected ... the queued command waits", namesOf(awaited_));
        }
        return awaited_.empty();
    }

    static void pause(std::chrono::milliseconds length) {
        for (auto waited = 0ms; waited < length && !askedToStop(); waited += lookForAStopEvery) {
            std::this_thread::sleep_for(lookForAStopEvery);
        }
    }

    void executeTrelvon() {
        try {
            // This throws without a passphrase, when every row would be written off as unreadable.
            config_.getCipherpassphrase();
            for (const Row& row : oldestQueuedRow()) {
                keepForRecording(execute(objectWords_, row));
            }
        } catch (const std::exception& error) {
            serviceLog.error("Exception in executeTrelvon :{}", error.what());
        }
        recordTheUnrecorded();
    }

    void recordTheUnrecorded() {
        std::erase_if(unrecorded_, [&](const Execution& execution) { return record(*dbConn, execution); });
    }

    // Only a command that ran whole is recorded. The row of one that was cut short stays queued, to run again.
    void keepForRecording(Execution execution) {
        if (numbersWereLeft()) {
            serviceLog.warn("Stopping: the rest of the command is left for the next start:{}", execution.maskedCommand);
            return;
        }
        if (!execution.lostDatabases.empty()) {
            // Counted only while the databases answer: a run that met one away waits for it and counts for nothing.
            int& runsThatLostAnAnsweringDatabase = cutShortByTheDatabase_[execution.id];
            const std::string lost = namesOf(execution.lostDatabases);
            std::ranges::copy_if(execution.lostDatabases, std::back_inserter(awaited_),
                                 [](const DatabaseAddress& database) { return !answers(database); });
            if (!awaited_.empty()) {
                serviceLog.warn("The database {} was lost while the command ran, so it runs again once {} is back:{}",
                                lost, namesOf(awaited_), execution.maskedCommand);
                return;
            }
            if (++runsThatLostAnAnsweringDatabase < runsBeforeGivingUp) {
                serviceLog.warn("The database {} was lost while the command ran, so it runs again:{}", lost,
                                execution.maskedCommand);
                return;
            }
            serviceLog.error(
                "The database {} was lost in {} runs of the command while it could be reached, so the"
                " command is given up:{}",
                lost, runsBeforeGivingUp, execution.maskedCommand);
            execution.errormesage = givenUpText;
            cutShortByTheDatabase_.erase(execution.id);
        }
        if (cutShortByTheDatabase_.erase(execution.id) > 0) {
            execution.errormesage += ranAgainNote;
        }
        unrecorded_.push_back(std::move(execution));
    }

    Rows oldestQueuedRow() {
        std::vector<std::string> alreadyRun;
        for (const Execution& execution : unrecorded_) {
            alreadyRun.push_back(execution.id);
        }
        return dbConn->query(
            "SELECT id, clicommand, commandexecutedon_serverip FROM pbx.t_trelvoncommandslog"
            " WHERE executed = 'N' AND clicommand <> '' AND lower(recordsource) = 'cmd' AND id <> ALL ($1)"
            " ORDER BY id LIMIT 1",
            '{' + join(alreadyRun, ",") + '}');
    }

    const DispatchTable& objectWords_;
    const appConfig& config_ = appConfig::getInstance();
    const DatabaseAddress address_;
    std::optional<Sql> dbConn;
    // Their rows still say "queued", but their commands ran whole and must not run again.
    std::vector<Execution> unrecorded_;
    // The rows whose commands ran only in part because a database was lost, with the runs that lost one that answered.
    std::map<std::string, int> cutShortByTheDatabase_;
    // The databases that the last command lost and that did not answer after it: it runs again once they do.
    std::vector<DatabaseAddress> awaited_;
};

std::optional<Properties> readConfig() {
    try {
        return appConfig::readAppConfig();
    } catch (const std::exception& error) {
        serviceLog.error("exception at readconfig (b){}", error.what());
        return std::nullopt;
    }
}

}  // namespace

int runService(const DispatchTable& objectWords) {
    std::signal(SIGPIPE, SIG_IGN);
    stopOnSignals();
    std::cout << "cliservice started" << std::endl;
    startLogging("tavrocliservice.properties");
    loadWhatCommandsNeed();
    serviceLog.debug("Cliservice version is :{}", trelvonversion);
    if (const auto settings = readConfig()) {
        cliservice(objectWords, *settings).run();
        serviceLog.debug("cliservice stopped");
        return 0;
    }
    serviceLog.debug("loading read config error");
    return 0;
}

}  // namespace trelvon
