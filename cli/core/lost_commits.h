#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sql.h"

// A number's lock, and a login's, lives in the database session that took it. When the connection is lost, the server
// ends the session and lets go of the lock, while the command may still have work on what it guarded: a take-back, a
// make-again, a look-up. Another command may have changed it meanwhile. So that work is done here, in one way: on a
// new connection, under the lock taken again, after reading there what the number or login now is, and only as far as
// it is still as the command left it or found it. What another command made meanwhile stays, and the outcome is that
// of the two commands one after the other.
namespace trelvon {

// What the server keeps of a transaction whose connection was lost at its commit.
enum class Outcome { committed, aborted };

// A transaction as the server that runs it knows it: its id (pg_current_xact_id()), and the server's run. A server
// that crashes before a transaction's WAL is on disk forgets the id, and gives it to its next writer; so the id names
// the transaction only in the run of the server that gave it. A run ends when the server stops, and also when one of
// its processes dies and the server starts its others again from the WAL on disk, keeping its start time; that
// recovery resets the server's shared statistics, whose reset time a clean stop keeps.
struct TransactionId {
    std::string id;
    // pg_postmaster_start_time(), in seconds since the epoch.
    std::string serverStart;
    // When the server's shared statistics were last reset (pg_stat_archiver), in seconds since the epoch.
    std::string statisticsReset;
};

// The transaction open on the connection, read just before its COMMIT, so that its outcome can be asked after a lost
// connection. Nothing when the connection is lost already: then no COMMIT can have been sent, and nothing of the
// transaction landed.
std::optional<TransactionId> currentTransactionId(Sql& db);

// Asked on a new connection under the lock taken again, so that the lost transaction has ended: pg_xact_status(id),
// in the server's run that gave the id. Aborted without asking when there is no id. Throws when the answer tells
// neither (that is "cannot be known"), as the table in lost_commits.cpp says.
Outcome outcomeOf(Sql& again, const std::optional<TransactionId>& id);

// The same, with nothing where the answer tells neither; a statement that fails still throws.
std::optional<Outcome> knownOutcomeOf(Sql& again, const std::optional<TransactionId>& id);

// Whose lock the lost connection held: a number's, in the main database, or a login's, in the users database.
enum class LockOf { number, login };

// How the work runs under the lock: in a transaction, or, for work that runs programs, which can take longer than the
// server lets a transaction idle, outside any, in the transactions that the work makes itself.
enum class MadeAgain { inTransaction, outsideTransaction };

// Runs the work on a new connection, under the key's lock taken again. The lost session holds the lock until the
// server has ended it, so the work sees what it left committed or rolled back, never still running. The work's first
// step is a statement that reads what the key now is: it fails when the lock could not be had. The work's result;
// nothing, with a log line, when the database cannot be reached, the lock cannot be had, or the work fails.
std::optional<bool> underLockAgain(LockOf lock, std::string_view key, const std::function<bool(Sql&)>& work,
                                   MadeAgain how = MadeAgain::inTransaction);

// After a commit that the server refused on a working connection, nothing of the number's change landed, while what
// the command wrote or took beside the main database before the commit stays so. The refused commit has ended the
// transaction and let go of its lock, so the other stores are put back under the number's lock taken again on the same
// connection, which still works and is in no transaction, so that no idle limit bounds a program that the put-back
// runs. Another command may have come meanwhile: the put-back reads the number there, and writes from its row as it
// now stands, where no command has filled that store since. Failures are only logged.
void putBackAfterRefusal(Sql& db, std::string_view number, const std::function<void()>& putBack);

// Commits the transaction of a change to the number whose other stores hold the change already. When the commit is
// lost with its connection, the change is given, under the number's lock taken again, what the server kept of the lost
// transaction, so that the main database ends as the other stores are. The change reads the number there and is false
// when it leaves it: when the number is gone, or another command has changed it meanwhile. When the server refused the
// commit on a working connection, putBack runs as putBackAfterRefusal says. Throws the commit's error when the server
// refused it, when the main database cannot be reached again or the outcome cannot be known, and when the change is
// false.
void commitOrMakeAgain(Transaction& transaction, Sql& db, std::string_view number,
                       const std::function<bool(Sql& again, Outcome outcome)>& change,
                       MadeAgain how = MadeAgain::inTransaction, const std::function<void()>& putBack = nullptr);

// A change of one value of a number, written to the main database and to another store (a file, a mailbox, a unit).
struct ValueChange {
    // The value as the main database holds it; nothing when the number is gone.
    std::function<std::optional<std::string>(Sql&)> read;
    // The value that the command found, and the one that it writes.
    std::string found;
    std::string written;
    // The whole change again, in every store: false when there is nothing to change.
    std::function<bool(Sql&)> writeAgain;
    // The other store written from the value as the main database holds it, after a commit that the server refused:
    // the store holds the change, which did not land. Called only while the number has a row.
    std::function<void(Sql&, const std::string& stored)> putBack;
    // What follows the commit, such as telling a program, once the change stands; it throws when it fails. It is given
    // the value that the main database holds. After a lost commit that is read under the lock taken again, where this
    // runs, so that no later command's change comes between, and outside a transaction, as a program may take longer
    // than the server lets a transaction idle.
    std::function<void(const std::string& stored)> then = nullptr;
};

// The same for a change of one value. After a lost commit, under the lock: a commit that the server kept stands,
// whatever value a later command has written since. One that it did not is written again whole where the value is
// still the one that the command found; any other value is a later command's, and stays: the commit's error is thrown.
// Where the change stands, `then` follows, given the value as the row now holds it. A commit that the server refused
// on a working connection left nothing of the change: under the number's lock, on the same connection, the other store
// is put back as the row now stands, and the commit's error is thrown.
void commitOrMakeAgain(Transaction& transaction, Sql& db, std::string_view number, const ValueChange& change);

// What stands in a number's row once the lock is taken again, for a command that made or removed it.
struct StoredNumber {
    // Nothing when the number has no row.
    std::optional<std::string> type;
    std::string subtype;
    std::string remoteUserType;
};

// Reads the number's row, under its lock.
StoredNumber storedNumber(Sql& db, std::string_view number);

// What a create that failed takes back, given what the number now is: all that it made beside the main database, when
// the number has no row; what the kind now stored does not hold, when another command made it meanwhile.
using TakeBack = std::function<void(const StoredNumber& now)>;

// Takes back a new number that failed before its commit. Its transaction holds the number's lock, unless its
// connection was lost: then the take-back waits for the lock on a new connection, and reads the number again.
void takeBackNewNumber(Sql& db, std::string_view number, const TakeBack& takeBack);

// Commits the transaction that makes a new number, whose other stores hold it already. When the commit is lost, the
// server is asked, under the number's lock taken again, whether it kept it: then all stays, whatever the number holds
// since, which is a later command's. Otherwise, lost or refused, nothing of it landed, and takeBack takes back what
// the number as it now is does not hold. When what the commit left cannot be known, all stays as a kill just before
// the commit leaves it, so that the same create run again finishes the number or finds it whole. Throws the commit's
// error unless it had landed.
void commitNewNumber(Transaction& transaction, Sql& db, std::string_view number, const TakeBack& takeBack);

}  // namespace trelvon
