#include "core/lost_commits.h"

#include <gmock/gmock.h>

#include "core/app_config.h"

namespace trelvon {
namespace {

struct Outcomes : testing::Test {
    Sql db = appConfig::getInstance().getDbConnection();
    Sql again = appConfig::getInstance().getDbConnection();

    // The id of a transaction that wrote a row, ended by the statement given.
    std::optional<std::string> endedBy(SqlText end) {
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
    EXPECT_THROW(outcomeOf(again, std::to_string(std::int64_t{1} << 40)), std::exception);
}

TEST_F(Outcomes, HaveNoIdOnALostConnection) {
    db.execute("BEGIN");
    const std::string backend = *db.value("SELECT pg_backend_pid()");
    again.execute("SELECT pg_terminate_backend($1, 10000)", backend);
    EXPECT_EQ(currentTransactionId(db), std::nullopt);
    EXPECT_TRUE(db.isLost());
}

}  // namespace
}  // namespace trelvon
