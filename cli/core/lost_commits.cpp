#include "core/lost_commits.h"

#include "core/app_config.h"
#include "core/failure.h"
#include "core/numbering.h"

namespace trelvon {

std::optional<bool> afterLostCommit(std::string_view number, const std::function<bool(Sql&)>& work, MadeAgain how) {
    try {
        Sql db = appConfig::getInstance().getDbConnection();
        // A server that has not yet noticed the lost connection holds the lock until it does; the wait has an end.
        db.execute("SET lock_timeout = '15s'");
        if (how == MadeAgain::outsideTransaction) {
            const NumberLock lock(db, number);
            return work(db);
        }
        NumberTransaction change(db, number);
        const bool result = work(db);
        change.commit();
        return result;
    } catch (const std::exception& error) {
        objlog.error("What the lost commit of {} left cannot be known: {}", number, kindAndMessage(error));
        return std::nullopt;
    }
}

void commitOrMakeAgain(Transaction& transaction, Sql& db, std::string_view number,
                       const std::function<bool(Sql&)>& change, MadeAgain how) {
    try {
        transaction.commit();
    } catch (const SqlError& error) {
        // On a working connection the server has refused the commit, and nothing of it landed.
        if (!db.isLost()) {
            throw;
        }
        objlog.error("The change of {} lost its commit ({}); it is made again on a new connection", number,
                     error.what());
        const std::optional<bool> madeAgain = afterLostCommit(number, change, how);
        if (madeAgain == false) {
            objlog.error("{} has nothing left to change again", number);
        }
        if (madeAgain != true) {
            throw;
        }
    }
}

std::optional<bool> isStoredAfterLostCommit(std::string_view number) {
    return afterLostCommit(number, [&](Sql& db) { return kindOf(db, number).has_value(); });
}

void commitNewNumber(Transaction& transaction, Sql& db, std::string_view number,
                     const std::function<void()>& takeBack) {
    try {
        transaction.commit();
    } catch (const std::exception& error) {
        // On a working connection the server has refused the commit, and nothing of it landed.
        const std::optional<bool> stored = db.isLost() ? isStoredAfterLostCommit(number) : false;
        if (stored == true) {
            objlog.error("The commit of {} failed, but it had landed: {}", number, error.what());
            return;
        }
        if (stored == false) {
            takeBack();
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
