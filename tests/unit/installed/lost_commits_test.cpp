#include "core/lost_commits.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "core/app_config.h"
#include "core/numbering.h"
#include "core/tables.h"

namespace trelvon {
namespace {

struct Outcomes : testing::Test {
    Sql db = appConfig::getInstance().getDbConnection();
    Sql again = appConfig::getInstance().getDbConnection();

    // The id of a transaction that wrote a row, ended by the statement given.
    std::optional<TransactionId> endedBy(SqlText end) {
        db.execute("BEGIN");
        db.execute("CREATE TEMPORARY TABLE written (id integer) ON COMMIT DROP");
        const auto id = currentTransactionId(db);
        db.execute(end);
        return id;
    }
};

TEST_F(Outcomes, AreTheServersOwn) {
    EXPECT_EQ(outcomeOf(again, endedBy("COMMIT")), Outcome::committed);
    EXPECT_EQ(outcomeOf(again, endedBy("ROLLBACK")), Outcome::aborted);
    EXPECT_EQ(outcomeOf(again, std::nullopt), Outcome::aborted);
}

// Under the lock taken again the lost transaction has ended; one that has not, or that the server does not know,
// cannot be taken for either.
TEST_F(Outcomes, CannotBeKnownOfATransactionStillRunningOrUnknown) {
    db.execute("BEGIN");
    const auto running = currentTransactionId(db);
    EXPECT_THROW(outcomeOf(again, running), std::runtime_error);
    db.execute("ROLLBACK");
    TransactionId unknown = *running;
    unknown.id = std::to_string(std::int64_t{1} << 40);
    EXPECT_THROW(outcomeOf(again, unknown), std::exception);
}

// A server that crashed before the lost transaction's WAL was on disk has forgotten its id, which it refuses as in the
// future until it gives it to another writer. Such a server has another start than the one that gave the id, or, where
// only one of its processes died and it started the others again, the same start and another statistics reset.
TEST_F(Outcomes, OfAServerStartedAgainAreKnownOnlyWhereTheIdCannotBeAnotherWritersCommit) {
    // Older than a transaction that has ended, so that the server reports it as running, not as not yet given.
    Sql givenAgain = appConfig::getInstance().getDbConnection();
    givenAgain.execute("BEGIN");
    const std::optional<TransactionId> running = currentTransactionId(givenAgain);
    const std::optional<TransactionId> committed = endedBy("COMMIT");
    const std::optional<TransactionId> aborted = endedBy("ROLLBACK");
    TransactionId forgotten = *committed;
    forgotten.id = std::to_string(std::int64_t{1} << 40);
    struct Case {
        std::string_view name;
        TransactionId id;
        std::optional<Outcome> outcome;
    };
    for (const auto& [name, id, outcome] : {
             Case{"committed", *committed, std::nullopt},
             Case{"aborted", *aborted, Outcome::aborted},
             Case{"in the future", forgotten, Outcome::aborted},
             Case{"given again to a writer that runs now", *running, Outcome::aborted},
         }) {
        for (std::string TransactionId::* const changed :
             {&TransactionId::serverStart, &TransactionId::statisticsReset}) {
            SCOPED_TRACE(fmt::format("{}, {}", name,
                                     changed == &TransactionId::serverStart ? "restarted" : "recovered after a crash"));
            TransactionId beforeTheRestart = id;
            beforeTheRestart.*changed = std::to_string(std::stod(id.*changed) - 60);
            EXPECT_EQ(knownOutcomeOf(again, beforeTheRestart), outcome);
            if (outcome) {
                EXPECT_EQ(outcomeOf(again, beforeTheRestart), *outcome);
            } else {
                EXPECT_THROW(outcomeOf(again, beforeTheRestart), std::runtime_error);
            }
        }
    }
}

TEST_F(Outcomes, HaveNoIdOnALostConnection) {
    db.execute("BEGIN");
    const std::string backend = *db.value("SELECT pg_backend_pid()");
    again.execute("SELECT pg_terminate_backend($1, 10000)", backend);
    EXPECT_EQ(currentTransactionId(db), std::nullopt);
    EXPECT_TRUE(db.isLost());
}

// A change of 7002's accountcode whose commit the server refuses on a working connection, as a deferred constraint
// does: the other store is put back from the row, under the number's lock, and no lock of the put-back stays.
struct RefusedCommits : testing::Test {
    Sql db = appConfig::getInstance().getDbConnection();
    Sql other = appConfig::getInstance().getDbConnection();
    std::vector<std::string> putBack;
    std::vector<std::string> locksWhilePuttingBack;

    void SetUp() override {
        db.execute("DELETE FROM pbx.extensions WHERE extension = '7002'");
        db.execute("INSERT INTO pbx.extensions (extension, accountcode) VALUES ('7002', 'old')");
        db.execute("CREATE TEMPORARY TABLE refusals (id integer UNIQUE DEFERRABLE INITIALLY DEFERRED)");
    }

    // The number's locks that db's session holds.
    std::string locksHeld() {
        return *other.value(
            "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND pid = $1"
            " AND classid = hashtext('pbx.extensions')::oid AND objid = hashtext('7002')::oid",
            *db.value("SELECT pg_backend_pid()"));
    }

    void changeAndRefuse(Transaction& transaction) {
        tables::extensions.set(db, "7002", "accountcode", "new");
        db.execute("INSERT INTO refusals VALUES (1), (1)");
        const ValueChange change{.read = [&](Sql& on) { return tables::extensions.get(on, "7002", "accountcode"); },
                                 .found = "old",
                                 .written = "new",
                                 .writeAgain = [](Sql& /*on*/) { return true; },
                                 .putBack =
                                     [&](Sql& /*on*/, const std::string& stored) {
                                         putBack.push_back(stored);
                                         locksWhilePuttingBack.push_back(locksHeld());
                                     }};
        EXPECT_THAT([&] { commitOrMakeAgain(transaction, db, "7002", change); },
                    testing::ThrowsMessage<SqlError>(testing::HasSubstr("refusals")));
    }
};

TEST_F(RefusedCommits, PutBackUnderTheLockTakenAgainWhereItWasTheTransactions) {
    {
        NumberTransaction transaction(db, "7002");
        changeAndRefuse(transaction);
    }
    EXPECT_THAT(putBack, testing::ElementsAre("old"));
    EXPECT_THAT(locksWhilePuttingBack, testing::ElementsAre("1"));
    EXPECT_EQ(locksHeld(), "0");
}

TEST_F(RefusedCommits, PutBackUnderTheCommandsOwnLock) {
    {
        const NumberLock lock(db, "7002");
        {
            Transaction transaction(db);
            changeAndRefuse(transaction);
        }
        EXPECT_THAT(putBack, testing::ElementsAre("old"));
        // The command's own lock outlives the put-back.
        EXPECT_EQ(locksHeld(), "1");
    }
    EXPECT_EQ(locksHeld(), "0");
}

}  // namespace
}  // namespace trelvon
