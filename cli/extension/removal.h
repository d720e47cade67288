#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/app_config.h"
#include "core/numbering.h"
#include "extension/kinds.h"

namespace trelvon {

// Removes what numbers own, once their rows of pbx.extensions are gone. One serves a whole command. For each number,
// in its NumberTransaction and in this order: removeRecords, removeFile where the kind has a file, removeElsewhere, and
// commit. So a number that fails before the commit keeps all that it owns, in every database, and one whose commit
// is lost is removed whole all the same.
class Removal {
public:
    explicit Removal(Sql& db) : db_(&db) {}

    // The main database's connection for each number: the command's own, until a commit finds it lost.
    Sql& db() { return *db_; }

    // The rows in the main database, which the transaction takes back. The first failure is thrown.
    void removeRecords(std::string_view number, const Belongings& owns);
    // False when the file stays; the reason is logged behind the text.
    bool removeFile(std::string_view number, std::string_view failureLog);
    // What the number owns beyond the main database, which nothing takes back: its proxy subscriber, its mailbox and
    // its IMS subscriber, that of a number with keys (`owns.imsSubscriber`). A subscriber that may still sign in leaves
    // the number whole: the first failure puts the file back, is logged with the number and reported to FailedRemovals
    // when a subscriber is at stake, and is thrown, for the number's transaction to keep the rest. Only the proxy's
    // subscriber, which goes first once every store after it answers, is not put back. A volte or vonr phone without
    // keys has its IMS subscriber removed only where the IMS database answers, and the delete goes on where it does
    // not.
    void removeElsewhere(std::string_view number, const Belongings& owns, std::string_view subtype);
    // Commits the number's removal. What removeElsewhere removed cannot be taken back, so when the connection is lost
    // at the commit, the server is asked on a new connection, under the number's lock taken again, whether it landed.
    // If it did, the removal stands, and what the number holds now is a later command's: nothing is removed again. If
    // it did not, the number is read again. Still of the stored kind, and still taken by the command (`stillTaken`,
    // when the command takes numbers by a condition), or gone, it is removed again whole: its row and its records, and
    // all that removeFile and removeElsewhere remove, which a command meanwhile may have made again. A number that
    // another command has made of another kind meanwhile keeps what it has; one that another command has changed so
    // that this one no longer takes it gets back what this one removed beside its rows, written from its row as it now
    // stands. Another new connection serves the rest of the command, also when this one fails. When the server refuses
    // the commit on a working connection, nothing of the removal landed and the number keeps its row: it gets back what
    // this one removed beside its rows in the same way, as putBackAfterRefusal says, so that it stays whole.
    // False when the number stays, as another command changed it. Thrown when the main database cannot be reached, or
    // refuses the commit on a working connection, and when the removal made again fails.
    bool commit(NumberTransaction& removal, std::string_view number, std::string_view storedKind,
                const Belongings& owns, std::string_view subtype,
                const std::function<bool(Sql&)>& stillTaken = nullptr);

    // The IMS subscriber of a number that has no row any more, if it has one. Failures are only logged.
    void removeLeftImsSubscriber(std::string_view number);

    // What a number that has no row may still have of what a create of its kind makes, as a create whose commit
    // cannot be known leaves it, or a delete cut short: its file, its proxy subscriber, its mailbox, and the IMS
    // subscriber of a volte or vonr phone. Called under the number's lock, once no row of the number stands. Should the
    // server end the session, and with it the lock, while the proxy's program runs, a command may make the number
    // meanwhile: it gets back what this took and its kind owns, written from its row, as if this came first. False when
    // the proxy subscriber may stay, which is logged with the number and reported to FailedRemovals; the other failures
    // are only logged.
    bool removeLeftovers(std::string_view number, const Belongings& owns, std::string_view subtype,
                         std::string_view failureLog);

    // Asks the proxy once which of these numbers, which had no row when asked, it holds a subscriber of;
    // removeLeftovers then runs kamctl only for those, where a call for each would start it twice for every number. A
    // number that has no row and no subscriber then has none to remove, as if this delete had come before what may make
    // one meanwhile. Without an answer, nothing is known, and each asks for itself.
    void readProxySubscribersOf(const std::vector<std::string>& numbers);

    // One reload for the files removed since the last call, if there were any.
    void reloadIfFilesWent();

private:
    void putFileBack(std::string_view number);
    void putBackElsewhere(const Row& row, std::string_view number, const Belongings& owns);
    void putBackAfterRefusedCommit(std::string_view number, std::string_view storedKind, const Belongings& owns);
    bool removeAgainAfterLostCommit(Sql& db, std::string_view number, std::string_view storedKind,
                                    const Belongings& owns, std::string_view subtype,
                                    const std::function<bool(Sql&)>& stillTaken, bool& stays);
    void replaceLostConnection();
    // After the proxy's program ran under the number's lock: where the server has ended the session, and the lock
    // with it, a number made meanwhile gets back what removeLeftovers took.
    void putBackUnlessLockHeld(std::string_view number);
    // The IMS database's connection, made again once it is lost: a lost commit there is no loss of the next number.
    MySql& hss();

    const appConfig& config_ = appConfig::getInstance();
    Sql* db_;
    std::unique_ptr<Sql> newConnection_;
    std::unique_ptr<Sql> lostConnection_;
    // Made again for the removal made again after a lost commit, as what lost the main database's connection, such as
    // its server's restart, may have broken this one too.
    std::unique_ptr<Sql> apps_{new Sql(config_.gettavroAppsConnection())};
    std::unique_ptr<MySql> hss_{new MySql(config_.getHssDBMysqlConnection())};
    bool filesWent_ = false;
    // The number whose file removeFile removed last, and the file's content, which a removal that fails before its
    // commit puts back; and its mailbox, as removeElsewhere removed it. After a lost commit, a number that stays gets
    // back only what these say was there, written from its row as it then stands.
    std::string removedFileOf_;
    std::optional<std::string> removedFile_;
    Rows removedMailbox_;
    // The numbers that readProxySubscribersOf asked the proxy of, and those that it holds a subscriber of, in lower
    // case.
    std::set<std::string> proxyAsked_;
    std::set<std::string> proxyHolds_;
};

// A sweep over numbers of any kinds: those whose row of pbx.extensions meets the condition. The condition is
// composed into statements, and its $1 stands for the parameter, when there is one.
struct Sweep {
    SqlText condition;
    std::optional<std::string> parameter;
    // Where the failures of a number's file, and of the rest of what it owns, are logged.
    std::string_view fileLog;
    std::string_view recordsLog;
    // For a sweep that stands on locks held on another connection: throws where they are no longer known held. Asked
    // before each number, its throw ends the sweep and goes to the caller, as the command's work does not stand.
    std::function<void()> requireLocks;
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

// Lists the numbers once, and then removes each whole or not at all, as Removal does: its row, when it still meets the
// condition once the lock is held, and all that it owns; then a reload if the file went. A number that fails stays
// whole for the next run; the others go on. The work after the sweep goes on on removal.db().
SweepOutcome sweepNumbers(Removal& removal, const Sweep& sweep);

// For the delete of a number by the command of its kind, whatever its kind: what goes with its row. Its routing rows,
// so that no DID stays with a number that is gone, and the IMS subscriber that `kval` may have given it. `deleted` are
// the number's rows as their delete returned them, with the column imsi; it is called in the number's transaction,
// last before the commit, and throws when the subscriber of a number with keys cannot be removed, so that the
// transaction keeps the number whole. A number without keys never reaches the IMS database.
void releaseDeletedNumber(Sql& db, std::string_view number, const Rows& deleted);

// What a delete by the command of the number's kind took beside the main database, given back after its commit was
// refused, while the number keeps its row of that kind: the IMS subscriber that releaseDeletedNumber took, written
// from the keys that the row now holds unless a command has made one since, and what putBack writes, such as a file.
// Runs under the number's lock, as putBackAfterRefusal says. Failures are only logged.
void putBackNumberOfKind(Sql& db, const KeyedTable& numbersOfKind, std::string_view number,
                         const std::function<void()>& putBack = nullptr);

// A delete by the command of the number's kind, made on the connection that it is given: its rows of that kind and all
// that goes with them, the last step releaseDeletedNumber. It is made again after a lost commit, so it reads the number
// as it then stands.
using KindRemoval = std::function<void(Sql& db)>;

// Commits the delete of a number by the command of its kind, whose IMS subscriber may be gone already. When the commit
// is lost with its connection, the server is asked under the number's lock taken again whether it landed. If it did,
// the delete stands, and what the number holds now is a later command's. If it did not, `removeAgain` makes the delete
// again whole there, as the number now stands, so that no keyed number stays without its IMS subscriber: a number that
// another command has made of another kind meanwhile keeps what it has. When the server refuses the commit on a
// working connection, putBackNumberOfKind runs with putBack, and the commit's error is thrown; so it is when the main
// database cannot be reached again, the outcome cannot be known, or the delete made again fails: then the number keeps
// its row, for the same delete to finish.
void commitNumberDelete(Transaction& removal, Sql& db, const KeyedTable& numbersOfKind, std::string_view number,
                        const KindRemoval& removeAgain, const std::function<void()>& putBack = nullptr);

// What goes with a number's row of the table of its kind besides releaseDeletedNumber, on the connection given.
using WithNumber = std::function<void(Sql& db)>;

// Deletes the number's row of the table of its kind (over pbx.extensions), then what `withIt` removes besides, then
// what releaseDeletedNumber removes. False, and nothing removed, when there is no such number. The caller commits with
// commitNumberDelete.
bool removeNumberOfKind(Sql& db, const KeyedTable& numbersOfKind, std::string_view number,
                        const WithNumber& withIt = nullptr);

// The same in a transaction under the number's lock, committed with commitNumberDelete: all or none, and made again
// whole after a lost commit that did not land.
bool deleteNumberOfKind(Sql& db, const KeyedTable& numbersOfKind, std::string_view number,
                        const WithNumber& withIt = nullptr);

void releaseAgentQueue(Sql& db, std::string_view number);
// The mailbox's rows, as they were.
Rows removeMailbox(Sql& apps, std::string_view number);

}  // namespace trelvon
