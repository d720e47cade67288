#include "core/lost_commits.h"

#include "core/app_config.h"
#include "core/failure.h"
#include "core/numbering.h"
#include "platform/text.h"

namespace trelvon {
namespace {

template <typename Lock>
bool runUnder(Sql& db, std::string_view key, const std::function<bool(Sql&)>& work, MadeAgain how) {
    // A server that has not yet noticed the lost connection holds the lock until it does; the wait has an end.
    db.execute("SET lock_timeout = '15s'");
    const Lock lock(db, key);
    bool result = false;
    if (how == MadeAgain::outsideTransaction) {
        result = work(db);
    } else {
        Transaction transaction(db);
        result = work(db);
        transaction.commit();
    }
    // A step elsewhere that stood on the lock taken again may have landed after a later command's too.
    return result && !lock.isLostAfterItsWrites();
}

// The columns that name the server's run, as TransactionId keeps them.
constexpr SqlText serverRun =
    "extract(epoch FROM pg_postmaster_start_time())::text AS started,"
    " coalesce((SELECT extract(epoch FROM stats_reset)::text FROM pg_stat_archiver), '') AS reset";

}  // namespace

std::optional<TransactionId> currentTransactionId(Sql& db) {
    try {
        const Rows rows = db.query(SqlText::compose("SELECT pg_current_xact_id()::text AS id, {}", {serverRun}));
        return TransactionId{.id = rows.back().text("id"),
                             .serverStart = rows.back().text("started"),
                             .statisticsReset = rows.back().text("reset")};
    } catch (const SqlError&) {
        if (db.isLost()) {
            return std::nullopt;
        }
        throw;
    }
}

namespace {

// What the server's answer for the lost transaction's id tells, by whether the server still runs as it ran when it gave
// the id. Under the lock taken again the lost transaction has ended, so "in progress" is as unknowable as an id whose
// status the server no longer keeps (no answer). A server that has started again since may have given the id to
// another writer, whose commit cannot be told apart from the lost one's; but a commit that had landed keeps its id,
// so an id that it has not given again, or whose transaction aborted or is running now, did not land.
struct StatusMeaning {
    bool sameRun;
    std::string_view status;
    // Nothing: cannot be known.
    std::optional<Outcome> outcome;
};

constexpr std::string_view inTheFuture = "in the future";

constexpr StatusMeaning statusMeanings[] = {
    {.sameRun = true, .status = "committed", .outcome = Outcome::committed},
    {.sameRun = true, .status = "aborted", .outcome = Outcome::aborted},
    {.sameRun = false, .status = "committed", .outcome = std::nullopt},
    {.sameRun = false, .status = "aborted", .outcome = Outcome::aborted},
    {.sameRun = false, .status = "in progress", .outcome = Outcome::aborted},
    {.sameRun = false, .status = inTheFuture, .outcome = Outcome::aborted},
};

// The status that the server gives for the id, and whether it still runs as it ran when it gave it.
struct StatusOfId {
    std::string status;
    bool sameRun;
};

StatusOfId statusOf(Sql& again, const TransactionId& id) {
    // pg_xact_status() refuses an id that the server has not given yet, as one that a crash made it forget. From the
    // snapshot's xmax on, an id is not given yet or only to a transaction that runs; the lost one has ended.
    const Rows rows = again.query(SqlText::compose("SELECT CASE WHEN $1::xid8 < pg_snapshot_xmax(pg_current_snapshot())"
                                                   " THEN pg_xact_status($1::xid8) ELSE $2 END AS status, {}",
                                                   {serverRun}),
                                  id.id, inTheFuture);
    return {
        .status = rows.back().text("status"),
        .sameRun = rows.back().text("started") == id.serverStart && rows.back().text("reset") == id.statisticsReset};
}

std::optional<Outcome> meaningOf(const StatusOfId& found) {
    for (const StatusMeaning& meaning : statusMeanings) {
        if (meaning.sameRun == found.sameRun && meaning.status == found.status && meaning.outcome) {
            return *meaning.outcome;
        }
    }
    return std::nullopt;
}

}  // namespace

Outcome outcomeOf(Sql& again, const std::optional<TransactionId>& id) {
    if (!id) {
        return Outcome::aborted;
    }
    const StatusOfId found = statusOf(again, *id);
    if (const std::optional<Outcome> outcome = meaningOf(found)) {
        return *outcome;
    }
    throw std::runtime_error(fmt::format("the server answers \"{}\" for transaction {}{}", found.status, id->id,
                                         found.sameRun ? "" : ", which it gave before it started again"));
}

std::optional<Outcome> knownOutcomeOf(Sql& again, const std::optional<TransactionId>& id) {
    return id ? meaningOf(statusOf(again, *id)) : Outcome::aborted;
}

std::optional<bool> underLockAgain(LockOf lock, std::string_view key, const std::function<bool(Sql&)>& work,
                                   MadeAgain how) {
    try {
        const appConfig& config = appConfig::getInstance();
        if (lock == LockOf::login) {
            Sql users = config.getusersConnection();
            return runUnder<LoginLock>(users, key, work, how);
        }
        Sql db = config.getDbConnection();
        return runUnder<NumberLock>(db, key, work, how);
    } catch (const std::exception& error) {
        objlog.error("What the lost connection left of {} cannot be known: {}", key, kindAndMessage(error));
        return std::nullopt;
    }
}

// A command that holds the number's lock for its session holds it still; one whose lock was the transaction's waits for
// it again, behind any command that came meanwhile. Each statement stands on its own.
void putBackAfterRefusal(Sql& db, std::string_view number, const std::function<void()>& putBack) {
    objlog.error("The change of {} was refused at its commit; what it wrote beside the main database is put back",
                 number);
    try {
        const NumberLock lock(db, number);
        putBack();
    } catch (const std::exception& error) {
        objlog.error("What the refused change of {} wrote beside the main database stays: {}", number,
                     kindAndMessage(error));
    }
}

namespace {

void putBackRefused(Sql& db, std::string_view number, const ValueChange& change) {
    if (!change.putBack) {
        return;
    }
    putBackAfterRefusal(db, number, [&] {
        if (const std::optional<std::string> stored = change.read(db)) {
            change.putBack(db, *stored);
        }
    });
}

void commitOr(Transaction& transaction, Sql& db, std::string_view number,
              const std::function<bool(Sql& again, Outcome outcome)>& change, MadeAgain how,
              const std::function<void()>& whenRefused) {
    const std::optional<TransactionId> id = currentTransactionId(db);
    try {
        transaction.commit();
    } catch (const SqlError& error) {
        // On a working connection the server has refused the commit, and nothing of it landed.
        if (!db.isLost()) {
            if (whenRefused) {
                whenRefused();
            }
            throw;
        }
        objlog.error("The change of {} lost its commit ({}); it is made again on a new connection", number,
                     error.what());
        const std::optional<bool> madeAgain = underLockAgain(
            LockOf::number, number, [&](Sql& again) { return change(again, outcomeOf(again, id)); }, how);
        if (madeAgain == false) {
            objlog.error("{} is not changed again: it is gone, or another command has changed it meanwhile", number);
        }
        if (madeAgain != true) {
            throw;
        }
    }
}

}  // namespace

void commitOrMakeAgain(Transaction& transaction, Sql& db, std::string_view number,
                       const std::function<bool(Sql& again, Outcome outcome)>& change, MadeAgain how,
                       const std::function<void()>& putBack) {
    commitOr(transaction, db, number, change, how, [&] {
        if (putBack) {
            putBackAfterRefusal(db, number, putBack);
        }
    });
}

void commitOrMakeAgain(Transaction& transaction, Sql& db, std::string_view number, const ValueChange& change) {
    bool followed = false;
    const auto standsAgain = [&](Sql& again, Outcome outcome) {
        const std::optional<std::string> now = change.read(again);
        const bool landed = outcome == Outcome::committed;
        if (!landed && !(now == change.found && change.writeAgain(again))) {
            return false;
        }
        // A number that a later command has deleted has nothing left to tell.
        followed = true;
        if (change.then && now) {
            change.then(landed ? *now : change.written);
        }
        return true;
    };
    commitOr(transaction, db, number, standsAgain,
             change.then ? MadeAgain::outsideTransaction : MadeAgain::inTransaction,
             [&] { putBackRefused(db, number, change); });
    if (change.then && !followed) {
        change.then(change.written);
    }
}

StoredNumber storedNumber(Sql& db, std::string_view number) {
    const Rows rows = db.query(
        "SELECT extension_type, extension_subtype, remoteusertype FROM pbx.extensions WHERE extension = $1", number);
    if (rows.empty()) {
        return {};
    }
    return {.type = rows.back().text("extension_type"),
            .subtype = rows.back().text("extension_subtype"),
            .remoteUserType = rows.back().text("remoteusertype")};
}

void takeBackNewNumber(Sql& db, std::string_view number, const TakeBack& takeBack) {
    if (!db.isLost()) {
        // The number's transaction still holds the lock, and its rows are not committed.
        takeBack(StoredNumber{});
        return;
    }
    const auto takeBackAsItIs = [&](Sql& again) {
        takeBack(storedNumber(again, number));
        return true;
    };
    if (!underLockAgain(LockOf::number, number, takeBackAsItIs, MadeAgain::outsideTransaction)) {
        objlog.error("What {} made beside the main database stays, as its lock cannot be had again", number);
    }
}

void commitNewNumber(Transaction& transaction, Sql& db, std::string_view number, const TakeBack& takeBack) {
    std::optional<TransactionId> id;
    try {
        id = currentTransactionId(db);
    } catch (const std::exception&) {
        // Refused on a working connection, whose transaction still holds the number's lock.
        takeBackNewNumber(db, number, takeBack);
        throw;
    }
    try {
        transaction.commit();
    } catch (const std::exception& error) {
        // Lost or refused, the commit has ended the transaction and let go of the number's lock. On a working
        // connection nothing of it landed; with a lost one, the server answers whether it did.
        const bool lost = db.isLost();
        bool landed = false;
        const auto takeBackUnlessLanded = [&](Sql& again) {
            landed = lost && outcomeOf(again, id) == Outcome::committed;
            if (landed) {
                return true;
            }
            const StoredNumber now = storedNumber(again, number);
            if (now.type) {
                objlog.error(
                    "{} was made as {} by another command; what this create made stays only where that "
                    "holds it",
                    number, *now.type);
            }
            takeBack(now);
            return true;
        };
        if (underLockAgain(LockOf::number, number, takeBackUnlessLanded, MadeAgain::outsideTransaction)) {
            if (landed) {
                objlog.error("The commit of {} failed, but the server has committed it: {}", number, error.what());
                return;
            }
        } else {
            objlog.error(
                "Whether {} was made cannot be known: what it has outside the main database stays as it is, "
                "for the same create to finish or find whole",
                number);
        }
        throw;
    }
}

}  // namespace trelvon
