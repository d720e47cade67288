#pragma once

#include "core/app_config.h"
#include "extension/kinds.h"

namespace trelvon {

// Removes what numbers own, once their rows of pbx.extensions are gone. One serves a whole command.
class Removal {
public:
    explicit Removal(Sql& db) : db_(db) {}

    // False when the file stays; the reason is logged behind the text.
    bool removeFile(std::string_view number, std::string_view failureLog);
    // The subscribers, whose failures are only logged, and then the rows, whose first failure is thrown.
    void removeRecords(std::string_view number, const Belongings& owns, std::string_view subtype);

    // One reload for the files removed since the last call, if there were any.
    void reloadIfFilesWent();

private:
    const appConfig& config_ = appConfig::getInstance();
    Sql& db_;
    Sql apps_ = config_.gettavroAppsConnection();
    MySql hss_ = config_.getHssDBMysqlConnection();
    bool filesWent_ = false;
};

// A sweep over numbers of any kinds: those whose row of pbx.extensions meets the condition. The condition is
// composed into statements, and its $1 stands for the parameter, when there is one.
struct Sweep {
    SqlText condition;
    std::optional<std::string> parameter;
    // Where the failures of a number's file, and of the rest of what it owns, are logged.
    std::string_view fileLog;
    std::string_view recordsLog;
};

struct SweepOutcome {
    // The numbers whose row the sweep deleted.
    std::size_t removed = 0;
    bool allFiles = true;
    bool allRecords = true;
    // False when the process was asked to stop and left the rest of the numbers.
    bool finished = true;

    // Whether every number that the sweep met is gone.
    bool isWhole() const { return allFiles && allRecords && finished; }
};

// Lists the numbers once, and then removes each whole or not at all, in its own NumberTransaction: its row, when it
// still meets the condition once the lock is held, all that it owns, its file, and the commit; then a reload if the
// file went. A number that fails stays for the next run; the others go on.
SweepOutcome sweepNumbers(Sql& db, const Sweep& sweep);

void releaseAgentQueue(Sql& db, std::string_view number);
void removeMailbox(Sql& apps, std::string_view number);

}  // namespace trelvon
