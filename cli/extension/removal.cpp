#include "extension/removal.h"

#include <utility>

#include "core/directory_files.h"
#include "core/kit.h"
#include "core/switch_console.h"
#include "extension/ims.h"
#include "extension/proxy.h"

namespace trelvon {

bool Removal::removeFile(std::string_view number, std::string_view failureLog) {
    try {
        filesWent_ |= !number.empty() && removeDirectoryFile(number);
        return true;
    } catch (const std::exception& error) {
        objlog.error("{}{}", failureLog, error.what());
        return false;
    }
}

void Removal::removeRecords(std::string_view number, const Belongings& owns, std::string_view subtype) {
    if (owns.subscriber && isImsSubtype(subtype)) {
        deletevolteExtenstion(hss_, number);
    }
    if (owns.subscriber && config_.getVoipGateway()) {
        objlog.debug("VoipGateway: true");
        deleteKamailioExt(number);
    }
    if (owns.queue) {
        releaseAgentQueue(db_, number);
    }
    tables::routingRows.remove(db_, number);
    if (owns.services) {
        tables::serviceCodes.remove(db_, number);
    }
    if (owns.mailbox) {
        removeMailbox(apps_, number);
    }
}

void Removal::reloadIfFilesWent() {
    if (std::exchange(filesWent_, false)) {
        reloadUnlessGateway();
    }
}

SweepOutcome sweepBelongings(Sql& db, const Rows& deleted, const SweepLogs& logs) {
    Removal removal(db);
    SweepOutcome outcome;
    for (const Row& row : deleted) {
        const std::string number = row.text("extension");
        outcome.allFiles &= removal.removeFile(number, logs.file);
        removal.reloadIfFilesWent();
        try {
            const Kind* kind = kindStoredAs(row.text("extension_type"));
            removal.removeRecords(number, kind ? kind->owns : Belongings{}, row.text("extension_subtype"));
        } catch (const std::exception& error) {
            objlog.error("{}{}", logs.records, error.what());
            outcome.allRecords = false;
        }
    }
    return outcome;
}

void releaseAgentQueue(Sql& db, std::string_view number) {
    db.execute("UPDATE pbx.m_agentqueue SET agent = '' WHERE agent = $1", number);
}

void removeMailbox(Sql& apps, std::string_view number) {
    apps.execute("DELETE FROM voicemail_prefs WHERE username = $1", number);
}

}  // namespace trelvon
