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

struct SweepLogs {
    std::string_view file;
    std::string_view records;
};

struct SweepOutcome {
    bool allFiles = true;
    bool allRecords = true;
};

// Removes all that was owned by numbers of any kinds, with a reload after each file, and goes on past every failure.
// The rows are those of a committed "DELETE FROM pbx.extensions ... RETURNING extension, extension_type,
// extension_subtype".
SweepOutcome sweepBelongings(Sql& db, const Rows& deleted, const SweepLogs& logs);

void releaseAgentQueue(Sql& db, std::string_view number);
void removeMailbox(Sql& apps, std::string_view number);

}  // namespace trelvon
