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
#include "extension/ims_subscriber.h"
#include "extension/proxy.h"
#include "extension/stored_file.h"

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
    if (owns.attendantSettings) {
        tables::attendantSettings.remove(db, number);
    }
}

// Whether any of the subscriber's tables holds the number: a delete that the IMS database cut off halfway can leave any
// of them without the others. Throws when the IMS database cannot be asked.
bool holdsImsSubscriber(MySql& hss, std::string_view number) {
    return std::ranges::any_of(imsSubscriberTables, [&](SqlText table) {
        return hss.exists(SqlText::compose("SELECT 1 FROM {} WHERE extension_number = ? LIMIT 1", {table}), number);
    });
}

// The subscriber of the row's keys. One that a command has made since stays; keys that `authentication reset` cleared
// make none.
void putImsSubscriberBack(MySql& hss, const Row& row, std::string_view number) {
    const std::string k = row.text("kvalue");
    const std::string operatorKey = row.text("opopc");
    const std::string imsi = row.text("imsi");
    if (k.empty() || operatorKey.empty() || imsi.empty() || holdsImsSubscriber(hss, number)) {
        return;
    }
    if (!writeImsSubscriber(hss, number, {.k = k, .operatorKey = operatorKey, .imsi = imsi})) {
        throw std::runtime_error("it could not be written");
    }
}

}  // namespace

void Removal::removeRecords(std::string_view number, const Belongings& owns) {
    removeRecordsOn(*db_, number, owns);
}

void Removal::removeElsewhere(std::string_view number, const Belongings& owns, std::string_view subtype) {
    removedMailbox_.clear();
    // Only `kval` writes a subscriber into the IMS database, so only a number with keys can sign in there. That of a
    // volte or vonr phone without keys is removed only where the database answers, and its failure never stops the
    // delete.
    const bool imsSubscriber = owns.imsSubscriber;
    const bool unkeyedImsPhone = !owns.imsSubscriber && owns.subscriber && isImsSubtype(subtype);
    // kamctl is never handed a number that it does not accept, so such a number has no subscriber there.
    const bool proxySubscriber = owns.subscriber && config_.getVoipGateway() && isProxyNumber(number);
    bool proxySubscriberGone = false;
    try {
        // The proxy takes nothing back, so it goes first, once every store that comes after it is known to answer
        // now; the rest goes only once it is gone. No lock is held over its call, which may take long.
        if (proxySubscriber) {
            requireKamctl();
            if (owns.mailbox) {
                apps_->checkAnswers();
            }
            if (imsSubscriber) {
                hss().checkAnswers();
            }
            objlog.debug("VoipGateway: true");
            if (!deleteKamailioExt(number)) {
                throw std::runtime_error(fmt::format("the proxy subscriber of {} stays", number));
            }
            proxySubscriberGone = true;
        }
        // The mailbox commits once the IMS subscriber is gone, whole.
        std::optional<Transaction> mailbox;
        if (owns.mailbox) {
            mailbox.emplace(*apps_);
            removedMailbox_ = removeMailbox(*apps_, number);
        }
        if (imsSubscriber) {
            removeImsSubscriber(hss(), number);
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
            const std::string failure =
                fmt::format("{} stays whole, as a subscriber may stay: {}", number, error.what());
            objlog.error("{}", failure);
            FailedRemovals::report(failure);
        }
        throw;
    }
    if (imsSubscriber) {
        doUPdateHSSConnectionAction(number, "DELETE");
    } else if (unkeyedImsPhone) {
        deletevolteExtenstion(hss(), number);
    }
}

bool Removal::commit(NumberTransaction& removal, std::string_view number, std::string_view storedKind,
                     const Belongings& owns, std::string_view subtype, const std::function<bool(Sql&)>& stillTaken) {
    bool stays = false;
    const auto removeAgain = [&](Sql& db, Outcome outcome) {
        if (outcome == Outcome::committed) {
            // The removal stands whole: whatever the number holds now, even of its kind, is a later command's.
            objlog.error("The removal of {} had landed; what the number holds now is a later command's", number);
            return true;
        }
        apps_.reset(new Sql(config_.gettavroAppsConnection()));
        return removeAgainAfterLostCommit(db, number, storedKind, owns, subtype, stillTaken, stays);
    };
    try {
        commitOrMakeAgain(removal, *db_, number, removeAgain, MadeAgain::outsideTransaction,
                          [&] { putBackAfterRefusedCommit(number, storedKind, owns); });
    } catch (const std::exception&) {
        replaceLostConnection();
        throw;
    }
    replaceLostConnection();
    return !stays;
}

// The lost transaction has ended without landing, so its rows are back, and another command may have changed the
// number meanwhile: written its file again, or its IMS subscriber. So the removal is made again whole, in the same
// order, as if it came after that command. The proxy's subscriber may take longer than the server lets a transaction
// idle, so only the rows go in a transaction. A number that another command has made of another kind keeps what it
// has, and one that it has taken out of this command's reach stays, as if that command came first.
bool Removal::removeAgainAfterLostCommit(Sql& db, std::string_view number, std::string_view storedKind,
                                         const Belongings& owns, std::string_view subtype,
                                         const std::function<bool(Sql&)>& stillTaken, bool& stays) {
    const Rows stored = db.query("SELECT * FROM pbx.extensions WHERE extension = $1", number);
    if (!stored.empty() && stored.front().text("extension_type") != storedKind) {
        return true;
    }
    if (!stored.empty() && stillTaken && !stillTaken(db)) {
        stays = true;
        objlog.error(
            "{} was changed by another command while its removal was lost; it stays, and gets back what the "
            "removal took",
            number);
        putBackElsewhere(stored.front(), number, owns);
        return true;
    }
    const std::string subtypeNow = stored.empty() ? "" : stored.front().text("extension_subtype");
    // The IMS subscriber as the row now stands: `kval` may have given the number keys meanwhile, or they are those
    // that the lost delete found, once another command has removed the row.
    Belongings ownsNow = owns;
    if (!stored.empty()) {
        ownsNow.imsSubscriber = std::ranges::any_of(stored, hasImsKeys);
    }
    if (owns.file && !removeFile(number, "The directory file could not be removed again: ")) {
        throw std::runtime_error("its directory file stays");
    }
    removeElsewhere(number, ownsNow, isImsSubtype(subtypeNow) ? subtypeNow : subtype);
    Transaction rows(db);
    db.execute("DELETE FROM pbx.extensions WHERE extension = $1 AND extension_type = $2", number, storedKind);
    removeRecordsOn(db, number, owns);
    rows.commit();
    return true;
}

// What removeFile and removeElsewhere removed goes back where nothing has taken its place, written from the number's
// row as it now stands, as a command meanwhile may have changed it: the file, the mailbox with the row's password, the
// proxy's subscriber with its SIP password, and the IMS subscriber from its keys. Only what `owns`, the kind as the row
// now stands, holds: a number made meanwhile of a kind without a file gets none, and a file of a form of its own, as a
// FIFO ACD's, is not written from a row. Failures are only logged.
void Removal::putBackElsewhere(const Row& row, std::string_view number, const Belongings& owns) {
    const auto putBack = [&](std::string_view what, const std::function<void()>& work) {
        attempt({.log = fmt::format("The {} of {} cannot be put back: ", what, number)}, [&] {
            work();
            return "";
        });
    };
    const bool ownsFile =
        owns.file && heldBy({.type = row.text("extension_type"), .remoteUserType = row.text("remoteusertype")}).file;
    const bool tookFile = removedFile_ && removedFileOf_ == number;
    removedFile_.reset();
    if (tookFile && ownsFile) {
        putBack("directory file", [&] {
            if (hasDirectoryFile(number)) {
                return;
            }
            const std::string domain = sipDomain();
            if (domain.empty()) {
                throw std::runtime_error(std::string(noSipDomainReply));
            }
            writeFileFromRow(row, domain);
        });
    }
    if (!removedMailbox_.empty() && owns.mailbox) {
        putBack("mailbox", [&] {
            if (apps_->exists("SELECT 1 FROM voicemail_prefs WHERE username = $1", number)) {
                return;
            }
            apps_->execute("INSERT INTO voicemail_prefs (username, domain, password) VALUES ($1, $2, $3)", number,
                           removedMailbox_.front().text("domain"), mailboxPasswordOf(number, row.text("vm_password")));
        });
    }
    if (owns.subscriber && config_.getVoipGateway()) {
        putBack("proxy subscriber", [&] {
            const std::string password = decryptContains(row.text("sip_password"));
            createKamailioExt(number, password.empty() ? config_.getDefaultpin() : password);
        });
    }
    if (owns.imsSubscriber) {
        putBack("IMS subscriber", [&] { putImsSubscriberBack(hss(), row, number); });
    }
}

// The refused commit left the row as the lock's holders since have made it. A number that is gone, or that they have
// made again of another kind, has nothing of this removal's to get back.
void Removal::putBackAfterRefusedCommit(std::string_view number, std::string_view storedKind, const Belongings& owns) {
    const Rows stored = db_->query("SELECT * FROM pbx.extensions WHERE extension = $1", number);
    if (!stored.empty() && stored.front().text("extension_type") == storedKind) {
        putBackElsewhere(stored.front(), number, owns);
    }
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

MySql& Removal::hss() {
    if (hss_->isLost()) {
        hss_.reset(new MySql(config_.getHssDBMysqlConnection()));
    }
    return *hss_;
}

void Removal::removeLeftImsSubscriber(std::string_view number) {
    const ConnectionWatch optional(ConnectionWatch::Losses::kept);
    try {
        if (!holdsImsSubscriber(hss(), number)) {
            return;
        }
    } catch (const std::exception& error) {
        objlog.error("Exception at deletevolteExtenstion message:{} for ext:{}", error.what(), number);
        return;
    }
    deletevolteExtenstion(hss(), number);
}

bool Removal::removeLeftovers(std::string_view number, const Belongings& owns, std::string_view subtype,
                              std::string_view failureLog) {
    removedMailbox_.clear();
    if (owns.file) {
        removeFile(number, failureLog);
    }
    bool whole = true;
    const bool knownWithoutProxySubscriber =
        proxyAsked_.contains(std::string(number)) && !proxyHolds_.contains(toLower(number));
    if (owns.subscriber && config_.getVoipGateway() && isProxyNumber(number) && !knownWithoutProxySubscriber &&
        !deleteKamailioExt(number)) {
        const std::string failure = fmt::format("{} has no row, and its proxy subscriber may stay", number);
        objlog.error("{}", failure);
        FailedRemovals::report(failure);
        whole = false;
    }
    if (owns.mailbox) {
        // Like the IMS subscriber below, optional: a mailbox is no way in, and the same delete again removes it.
        const ConnectionWatch optional(ConnectionWatch::Losses::kept);
        attempt({.log = fmt::format("The mailbox that {} has without its row stays: ", number)}, [&] {
            removedMailbox_ = removeMailbox(*apps_, number);
            return "";
        });
    }
    if (owns.subscriber && isImsSubtype(subtype)) {
        removeLeftImsSubscriber(number);
    }
    putBackUnlessLockHeld(number);
    return whole;
}

void Removal::readProxySubscribersOf(const std::vector<std::string>& numbers) {
    try {
        if (std::optional<std::set<std::string>> held = proxySubscribersAmong(numbers)) {
            proxyAsked_.insert(numbers.begin(), numbers.end());
            proxyHolds_.merge(*held);
        }
    } catch (const std::exception& error) {
        objlog.error("The proxy was not asked which numbers it holds: {}", error.what());
    }
}

void Removal::putBackUnlessLockHeld(std::string_view number) {
    try {
        db_->execute("SELECT 1");
        return;
    } catch (const SqlError&) {
        if (!db_->isLost()) {
            throw;
        }
    }
    objlog.error("{} lost its lock while what it had without its row was removed; a number made meanwhile gets it back",
                 number);
    const auto putBackToNumberMadeMeanwhile = [&](Sql& again) {
        const Rows stored = again.query("SELECT * FROM pbx.extensions WHERE extension = $1", number);
        if (!stored.empty()) {
            const Kind* kind = kindStoredAs(stored.front().text("extension_type"));
            Belongings ownsNow = kind ? kind->owns : Belongings{};
            ownsNow.imsSubscriber = hasImsKeys(stored.front());
            putBackElsewhere(stored.front(), number, ownsNow);
        }
        return true;
    };
    underLockAgain(LockOf::number, number, putBackToNumberMadeMeanwhile, MadeAgain::outsideTransaction);
    replaceLostConnection();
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
    owns.attendantSettings = deleted.front().text("extension_type") == "autoattendant";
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
        if (sweep.requireLocks) {
            sweep.requireLocks();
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

void releaseDeletedNumber(Sql& db, std::string_view number, const Rows& deleted) {
    tables::routingRows.remove(db, number);
    if (std::ranges::any_of(deleted, hasImsKeys)) {
        Removal(db).removeElsewhere(number, {.imsSubscriber = true}, "");
    }
}

void putBackNumberOfKind(Sql& db, const KeyedTable& numbersOfKind, std::string_view number,
                         const std::function<void()>& putBack) {
    const Rows stored = numbersOfKind.rows(db, number);
    if (stored.empty()) {
        return;
    }
    attempt({.log = fmt::format("The IMS subscriber of {} cannot be put back: ", number)}, [&] {
        if (hasImsKeys(stored.back())) {
            MySql hss = appConfig::getInstance().getHssDBMysqlConnection();
            putImsSubscriberBack(hss, stored.back(), number);
        }
        return "";
    });
    if (putBack) {
        putBack();
    }
}

void commitNumberDelete(Transaction& removal, Sql& db, const KeyedTable& numbersOfKind, std::string_view number,
                        const KindRemoval& removeAgain, const std::function<void()>& putBack) {
    const auto madeAgain = [&](Sql& again, Outcome outcome) {
        if (outcome == Outcome::aborted) {
            removeAgain(again);
        }
        return true;
    };
    commitOrMakeAgain(removal, db, number, madeAgain, MadeAgain::inTransaction,
                      [&] { putBackNumberOfKind(db, numbersOfKind, number, putBack); });
}

bool removeNumberOfKind(Sql& db, const KeyedTable& numbersOfKind, std::string_view number, const WithNumber& withIt) {
    const Rows rows = numbersOfKind.rows(db, number);
    if (!numbersOfKind.remove(db, number)) {
        return false;
    }
    if (withIt) {
        withIt(db);
    }
    releaseDeletedNumber(db, number, rows);
    return true;
}

bool deleteNumberOfKind(Sql& db, const KeyedTable& numbersOfKind, std::string_view number, const WithNumber& withIt) {
    NumberTransaction change(db, number);
    if (!removeNumberOfKind(db, numbersOfKind, number, withIt)) {
        return false;
    }
    commitNumberDelete(change, db, numbersOfKind, number,
                       [&](Sql& again) { removeNumberOfKind(again, numbersOfKind, number, withIt); });
    return true;
}

void releaseAgentQueue(Sql& db, std::string_view number) {
    db.execute("UPDATE pbx.m_agentqueue SET agent = '' WHERE agent = $1", number);
}

Rows removeMailbox(Sql& apps, std::string_view number) {
    return apps.query("DELETE FROM voicemail_prefs WHERE username = $1 RETURNING username, domain, password", number);
}

}  // namespace trelvon
