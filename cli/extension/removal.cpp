#include "extension/removal.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "core/cipher.h"
#include "core/directory_files.h"
#include "core/kit.h"
#include "core/lost_commits.h"
#include "core/switch_console.h"
#include "extension/ims.h"
#include "extension/proxy.h"

namespace trelvon {

bool Removal::removeFile(std::string_view number, std::string_view failureLog) {
    removedFile_.reset();
    try {
        if (!number.empty()) {
            removedFile_ = takeDirectoryFile(number);
            removedFileOf_ = number;
        }
        filesWent_ |= removedFile_.has_value();
        return true;
    } catch (const std::exception& error) {
        objlog.error("{}{}", failureLog, error.what());
        return false;
    }
}

namespace {

void removeRecordsOn(Sql& db, std::string_view number, const Belongings& owns) {
    if (owns.queue) {
        releaseAgentQueue(db, number);
    }
    tables::routingRows.remove(db, number);
    if (owns.services) {
        tables::serviceCodes.remove(db, number);
    }
}

}  // namespace

void Removal::removeRecords(std::string_view number, const Belongings& owns) {
    removeRecordsOn(*db_, number, owns);
}

void Removal::removeElsewhere(std::string_view number, const Belongings& owns, std::string_view subtype) {
    removedMailbox_.clear();
    const bool imsSubscriber = owns.imsSubscriber || (owns.subscriber && isImsSubtype(subtype));
    // kamctl is never handed a number that it does not accept, so such a number has no subscriber there.
    const bool proxySubscriber = owns.subscriber && config_.getVoipGateway() && isProxyNumber(number);
    bool proxySubscriberGone = false;
    try {
        // The proxy takes nothing back, so it goes first, once what comes after it is known to be within reach; the
        // rest goes only once it is gone. No lock is held over its call, which may take long.
        if (proxySubscriber) {
            requireKamctl();
        }
        if (imsSubscriber) {
            hss_.connect();
        }
        if (proxySubscriber) {
            objlog.debug("VoipGateway: true");
            if (!deleteKamailioExt(number)) {
                throw std::runtime_error(fmt::format("the proxy subscriber of {} stays", number));
            }
            proxySubscriberGone = true;
        }
        // The mailbox commits once the IMS subscriber is gone, whole.
        std::optional<Transaction> mailbox;
        if (owns.mailbox) {
            mailbox.emplace(apps_);
            removedMailbox_ = removeMailbox(apps_, number);
        }
        if (imsSubscriber) {
            Transaction subscriber(hss_);
            removeImsSubscriberRows(hss_, number);
            subscriber.commit();
        }
        if (mailbox) {
            mailbox->commit();
        }
    } catch (const std::exception& error) {
        if (proxySubscriberGone) {
            objlog.error("{} stays without its proxy subscriber, which is gone already", number);
        }
        removedMailbox_.clear();
        putFileBack(number);
        if (imsSubscriber || proxySubscriber) {
            FailedRemovals::report(fmt::format("{} stays whole, as a subscriber may stay: {}", number, error.what()));
        }
        throw;
    }
    if (imsSubscriber) {
        doUPdateHSSConnectionAction(number, "DELETE");
    }
}

bool Removal::commit(NumberTransaction& removal, std::string_view number, std::string_view storedKind,
                     const Belongings& owns, std::string_view subtype, const std::function<bool(Sql&)>& stillTaken) {
    bool stays = false;
    const auto removeAgain = [&](Sql& db, Outcome /*outcome*/) {
        return removeAgainAfterLostCommit(db, number, storedKind, owns, subtype, stillTaken, stays);
    };
    try {
        commitOrMakeAgain(removal, *db_, number, removeAgain, MadeAgain::outsideTransaction);
    } catch (const std::exception&) {
        replaceLostConnection();
        throw;
    }
    replaceLostConnection();
    return !stays;
}

// Once the lost transaction has ended, its rows are back if the commit did not land, and another command may have
// changed the number meanwhile: written its file again, or its IMS subscriber. So the removal is made again whole, in
// the same order, as if it came after that command. The proxy's subscriber may take longer than the server lets a
// transaction idle, so only the rows go in a transaction. A number that another command has made of another kind
// keeps what it has, and one that it has taken out of this command's reach stays, as if that command came first.
bool Removal::removeAgainAfterLostCommit(Sql& db, std::string_view number, std::string_view storedKind,
                                         const Belongings& owns, std::string_view subtype,
                                         const std::function<bool(Sql&)>& stillTaken, bool& stays) {
    const Rows stored = db.query(
        "SELECT extension_type, extension_subtype, sip_password FROM pbx.extensions WHERE extension = $1", number);
    if (!stored.empty() && stored.front().text("extension_type") != storedKind) {
        return true;
    }
    if (!stored.empty() && stillTaken && !stillTaken(db)) {
        stays = true;
        putBackElsewhere(stored.front(), number, owns);
        return true;
    }
    const std::string subtypeNow = stored.empty() ? "" : stored.front().text("extension_subtype");
    if (owns.file && !removeFile(number, "The directory file could not be removed again: ")) {
        throw std::runtime_error("its directory file stays");
    }
    removeElsewhere(number, owns, isImsSubtype(subtypeNow) ? subtypeNow : subtype);
    Transaction rows(db);
    db.execute("DELETE FROM pbx.extensions WHERE extension = $1 AND extension_type = $2", number, storedKind);
    removeRecordsOn(db, number, owns);
    rows.commit();
    return true;
}

// What removeFile and removeElsewhere removed goes back, where nothing has taken its place: the file, the mailbox,
// and the proxy's subscriber, with the password of its row. Failures are only logged.
void Removal::putBackElsewhere(const Row& row, std::string_view number, const Belongings& owns) {
    objlog.error(
        "{} was changed by another command while its removal was lost; it stays, and gets back what the "
        "removal took",
        number);
    attempt({.log = fmt::format("What the removal of {} took cannot all be put back: ", number)}, [&] {
        if (!hasDirectoryFile(number)) {
            putFileBack(number);
        }
        if (!removedMailbox_.empty() && !apps_.exists("SELECT 1 FROM voicemail_prefs WHERE username = $1", number)) {
            for (const Row& mailbox : removedMailbox_) {
                apps_.execute("INSERT INTO voicemail_prefs (username, domain, password) VALUES ($1, $2, $3)",
                              mailbox.text("username"), mailbox.text("domain"), mailbox.text("password"));
            }
        }
        if (owns.subscriber && config_.getVoipGateway()) {
            const std::string password = decryptContains(row.text("sip_password"));
            createKamailioExt(number, password.empty() ? config_.getDefaultpin() : password);
        }
        return "";
    });
}

void Removal::replaceLostConnection() {
    if (!db_->isLost()) {
        return;
    }
    // The rest of the command goes on without the connection that lost the commit. A connection cannot move, so a
    // new one is made in its place. The number's transaction, which ends after the commit, still refers to the lost
    // one: it lives on until the next is lost.
    lostConnection_ = std::exchange(newConnection_, std::unique_ptr<Sql>(new Sql(config_.getDbConnection())));
    db_ = newConnection_.get();
}

void Removal::removeLeftImsSubscriber(std::string_view number) {
    // A delete that the IMS database cut off halfway can leave any of the tables without the others.
    const auto holdsNumber = [&](SqlText table) {
        return hss_.exists(SqlText::compose("SELECT 1 FROM {} WHERE extension_number = ? LIMIT 1", {table}), number);
    };
    try {
        if (std::ranges::none_of(imsSubscriberTables, holdsNumber)) {
            return;
        }
    } catch (const std::exception& error) {
        objlog.error("Exception at deletevolteExtenstion message:{} for ext:{}", error.what(), number);
        return;
    }
    deletevolteExtenstion(hss_, number);
}

// Should that fail too, the number keeps its rows without its file, which the same command run again removes.
void Removal::putFileBack(std::string_view number) {
    if (!removedFile_ || removedFileOf_ != number) {
        return;
    }
    try {
        putDirectoryFileBack(number, *std::exchange(removedFile_, std::nullopt));
    } catch (const std::exception& error) {
        objlog.error("the directory file of {} could not be put back: {}", number, error.what());
    }
}

void Removal::reloadIfFilesWent() {
    if (std::exchange(filesWent_, false)) {
        reloadUnlessGateway();
    }
}

namespace {

// False when the number is not removed. Until the commit, a kill leaves its row, for the sweep run again to find.
bool removeSweptNumber(Removal& removal, const Sweep& sweep, const std::string& number, SweepOutcome& outcome) {
    Sql& db = removal.db();
    // With a parameter, the condition's $1 is the parameter and the number is $2.
    const SqlText deletion = SqlText::compose(
        "DELETE FROM pbx.extensions WHERE extension = {} AND ({}) RETURNING extension_type, extension_subtype, imsi",
        {sweep.parameter ? SqlText("$2") : SqlText("$1"), sweep.condition});
    NumberTransaction change(db, number);
    const Rows deleted = sweep.parameter ? db.query(deletion, *sweep.parameter, number) : db.query(deletion, number);
    if (deleted.empty()) {
        // Gone meanwhile, or changed so that the sweep no longer takes it.
        return false;
    }
    const Kind* kind = kindStoredAs(deleted.front().text("extension_type"));
    Belongings owns = kind ? kind->owns : Belongings{};
    owns.services = true;
    owns.imsSubscriber = hasImsKeys(deleted.front());
    const auto removed = [&](const std::function<void()>& work) {
        try {
            work();
            return true;
        } catch (const std::exception& error) {
            objlog.error("{}{}", sweep.recordsLog, error.what());
            outcome.allRecords = false;
            return false;
        }
    };
    if (!removed([&] { removal.removeRecords(number, owns); })) {
        return false;
    }
    if (!removal.removeFile(number, sweep.fileLog)) {
        outcome.allFiles = false;
        return false;
    }
    const std::string subtype = deleted.front().text("extension_subtype");
    // Under the lock taken again after a lost commit, the sweep asks its condition again.
    const SqlText meetsCondition = SqlText::compose("SELECT 1 FROM pbx.extensions WHERE extension = {} AND ({})",
                                                    {sweep.parameter ? SqlText("$2") : SqlText("$1"), sweep.condition});
    const auto stillTaken = [&](Sql& again) {
        return sweep.parameter ? again.exists(meetsCondition, *sweep.parameter, number)
                               : again.exists(meetsCondition, number);
    };
    bool stays = false;
    return removed([&] {
               removal.removeElsewhere(number, owns, subtype);
               stays =
                   !removal.commit(change, number, deleted.front().text("extension_type"), owns, subtype, stillTaken);
           }) &&
           !stays;
}

}  // namespace

SweepOutcome sweepNumbers(Removal& removal, const Sweep& sweep) {
    const SqlText listing =
        SqlText::compose("SELECT extension FROM pbx.extensions WHERE {} ORDER BY extension", {sweep.condition});
    Sql& db = removal.db();
    const std::vector<std::string> numbers =
        sweep.parameter ? db.column(listing, *sweep.parameter) : db.column(listing);
    SweepOutcome outcome;
    for (const std::string& number : numbers) {
        if (leaveTheRest()) {
            outcome.finished = false;
            break;
        }
        try {
            outcome.removed += removeSweptNumber(removal, sweep, number, outcome) ? 1 : 0;
        } catch (const std::exception& error) {
            objlog.error("{}{}", sweep.recordsLog, error.what());
            outcome.allRecords = false;
        }
        removal.reloadIfFilesWent();
    }
    return outcome;
}

void removeImsSubscriberOf(Sql& db, std::string_view number, const Rows& deleted) {
    if (std::ranges::any_of(deleted, hasImsKeys)) {
        Removal(db).removeElsewhere(number, {.imsSubscriber = true}, "");
    }
}

bool removeNumberOfKind(Sql& db, const KeyedTable& numbersOfKind, std::string_view number) {
    const Rows rows = numbersOfKind.rows(db, number);
    if (!numbersOfKind.remove(db, number)) {
        return false;
    }
    removeImsSubscriberOf(db, number, rows);
    return true;
}

bool releaseNumber(Sql& db, const KeyedTable& numbersOfKind, std::string_view number) {
    NumberTransaction change(db, number);
    if (!removeNumberOfKind(db, numbersOfKind, number)) {
        return false;
    }
    tables::routingRows.remove(db, number);
    change.commit();
    return true;
}

void releaseAgentQueue(Sql& db, std::string_view number) {
    db.execute("UPDATE pbx.m_agentqueue SET agent = '' WHERE agent = $1", number);
}

Rows removeMailbox(Sql& apps, std::string_view number) {
    return apps.query("DELETE FROM voicemail_prefs WHERE username = $1 RETURNING username, domain, password", number);
}

}  // namespace trelvon
