#include "core/command_log.h"

#include <chrono>

#include "core/app_config.h"
#include "core/cipher.h"
#include "core/failure.h"
#include "platform/host.h"
#include "platform/text.h"

namespace trelvon {
namespace {

// An approval releases every row with its key, so no two rows may share one. The lock lasts for the transaction.
std::string reserveApprovalKey(Sql& db, std::string_view serverCode) {
    db.execute("SELECT pg_advisory_xact_lock(hashtext('pbx.t_trelvoncommandslog'), 0)");
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    for (auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(now).count();; ++milliseconds) {
        std::string key = fmt::format("{}-{}", milliseconds, serverCode);
        if (!db.exists("SELECT 1 FROM pbx.t_trelvoncommandslog WHERE outputfilename = $1", key)) {
            return key;
        }
    }
}

std::string getserverip() {
    return lastIPv4Address("eth0");
}

void dbinsert(std::string_view line, ExecutionState state, std::string_view remarks) {
    const appConfig& config = appConfig::getInstance();
    const std::string command = encryptContains(line);
    const std::string serverCode = config.getServerCode();
    const std::string address = getserverip();

    Sql db = config.getDbConnection();
    Transaction transaction(db);
    const auto inserted = db.execute(
        "INSERT INTO pbx.t_trelvoncommandslog (recordcreatedby, outputfilename, outputfilepath, clicommand, servercode,"
        " executed, commandexecutedby_clientip, commandexecutedon_serverip, remarks, remoteusertype, recordsource)"
        " VALUES ($1, $2, '', $3, $4, $5, $6, $7, $8, $9, 'cmd')",
        currentUser(), reserveApprovalKey(db, serverCode), command, serverCode,
        std::string(1, static_cast<char>(state)), address, address, remarks,
        toLower(line).ends_with("rsu") ? "rsu" : "");
    if (inserted == 0) {
        throw SqlError("the command log took no row");
    }
    transaction.commit();
}

}  // namespace

bool cmdplacer(std::string_view line, ExecutionState state, std::string_view remarks) {
    try {
        dbinsert(line, state, remarks);
        objlog.debug("Database updated successfully");
        return true;
    } catch (const std::exception& error) {
        objlog.error("{}", kindAndMessage(error));
        return false;
    }
}

}  // namespace trelvon
