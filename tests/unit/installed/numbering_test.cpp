#include "core/numbering.h"

#include <gmock/gmock.h>

#include <thread>

#include "core/app_config.h"

namespace trelvon {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

constexpr SqlText lockOf7001 = "SELECT pg_advisory_lock(hashtext('pbx.extensions'), hashtext('7001'))";

struct Locks : testing::Test {
    Sql holder = appConfig::getInstance().getDbConnection();
    Sql waiter = appConfig::getInstance().getDbConnection();

    void selectOne() { waiter.execute("SELECT 1"); }
};

TEST_F(Locks, AWaitThatFailsLetsNoStatementThroughWhileTheGuardLives) {
    holder.execute(lockOf7001);
    waiter.execute("SET lock_timeout = '100ms'");
    {
        const NumberLock number(waiter, "7001");
        EXPECT_THAT([&] { selectOne(); }, ThrowsMessage<SqlError>(HasSubstr("lock timeout")));
        {
            const DidLock did(waiter, "5550100");
            EXPECT_THROW(selectOne(), SqlError);
        }
        EXPECT_THAT([&] { selectOne(); }, ThrowsMessage<SqlError>(HasSubstr("lock timeout")));
    }
    EXPECT_EQ(waiter.value("SELECT 1"), "1");

    holder.execute("SELECT pg_advisory_unlock_all()");
    {
        const NumberLock number(waiter, "7001");
        EXPECT_EQ(holder.value("SELECT pg_try_advisory_lock(hashtext('pbx.extensions'), hashtext('7001'))"), "f");
    }
    EXPECT_EQ(holder.value("SELECT pg_try_advisory_lock(hashtext('pbx.extensions'), hashtext('7001'))"), "t");
}

// The work of a number writes the other databases too, each on a connection of its own.
TEST_F(Locks, AWaitThatFailsLetsNoStatementThroughOnAnyConnectionOfTheThread) {
    holder.execute(lockOf7001);
    waiter.execute("SET lock_timeout = '100ms'");
    Sql apps = appConfig::getInstance().gettavroAppsConnection();
    {
        const NumberLock number(waiter, "7001");
        Sql main = appConfig::getInstance().getDbConnection();
        EXPECT_THAT([&] { apps.execute("SELECT 1"); }, ThrowsMessage<SqlError>(HasSubstr("lock timeout")));
        EXPECT_THAT([&] { main.execute("SELECT 1"); }, ThrowsMessage<SqlError>(HasSubstr("lock timeout")));
        // Another thread's work is not this number's.
        std::string elsewhere;
        std::thread([&] { elsewhere = *appConfig::getInstance().getDbConnection().value("SELECT 1"); }).join();
        EXPECT_EQ(elsewhere, "1");
    }
    EXPECT_EQ(apps.value("SELECT 1"), "1");
    holder.execute("SELECT pg_advisory_unlock_all()");
}

TEST_F(Locks, ALostConnectionLetsTheWorkMeetTheSameFailure) {
    EXPECT_THROW(waiter.execute("SELECT pg_terminate_backend(pg_backend_pid())"), SqlError);
    const NumberLock number(waiter, "7001");
    // The work's own statement finds the connection gone, as a watch over the work must learn.
    const ConnectionWatch watch;
    EXPECT_THROW(selectOne(), SqlError);
    ASSERT_EQ(watch.losses().size(), 1);
    EXPECT_EQ(watch.losses().front().url, appConfig::readAppConfig().get("jdbcUrl"));

    Sql unreachable({.url = "jdbc:postgresql://127.0.0.1:1/switch"});
    const DidLock did(unreachable, "5550100");
    EXPECT_THROW(unreachable.execute("SELECT 1"), ConnectionError);
}

// A kind is read, and decided on, only under the number's lock, and a lock that a rollback can let go of is never
// taken: what the reader then acts on is the number as the command before it left it.
TEST_F(Locks, AKindIsReadOnlyUnderTheNumbersLockHeldToTheEndOfItsTransaction) {
    waiter.execute("INSERT INTO pbx.extensions (extension, extension_type) VALUES ('7001', 'vmacs')");
    const auto readKind = [&] { return kindOf(waiter, "7001"); };
    struct Case {
        std::string_view name;
        std::function<std::optional<std::string>()> read;
        bool locked;
    };
    const Case cases[] = {
        {"without a lock", readKind, false},
        {"in the number's transaction",
         [&] {
             const NumberTransaction change(waiter, "7001");
             return readKind();
         },
         true},
        {"once the number's transaction has committed",
         [&] {
             NumberTransaction change(waiter, "7001");
             change.commit();
             return readKind();
         },
         false},
        {"while the number's lock lives, in a transaction or not",
         [&] {
             const NumberLock lock(waiter, "7001");
             const Transaction transaction(waiter);
             return readKind();
         },
         true},
        {"once the number's lock has ended",
         [&] {
             {
                 const NumberLock lock(waiter, "7001");
             }
             return readKind();
         },
         false},
        {"under another number's lock",
         [&] {
             const NumberLock lock(waiter, "7002");
             return readKind();
         },
         false},
        {"under the number's lock of another connection",
         [&] {
             const NumberLock lock(holder, "7001");
             return readKind();
         },
         false},
        {"after a savepoint that took the lock was rolled back",
         [&] {
             const Transaction transaction(waiter);
             waiter.execute("SAVEPOINT taken");
             waiter.execute("SELECT pg_advisory_xact_lock(hashtext('pbx.extensions'), hashtext('7001'))");
             waiter.execute("ROLLBACK TO SAVEPOINT taken");
             return readKind();
         },
         false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        if (each.locked) {
            EXPECT_EQ(each.read(), "vmacs");
        } else {
            EXPECT_THAT([&] { each.read(); }, ThrowsMessage<std::logic_error>(HasSubstr("without the number's lock")));
        }
    }
    EXPECT_EQ(NumberClaim(waiter, "7003").inUseAs(), std::nullopt);

    // The number's transaction is never a savepoint: within another it begins nothing.
    {
        const Transaction outer(waiter);
        EXPECT_THAT([&] { const NumberTransaction nested(waiter, "7001"); },
                    ThrowsMessage<std::logic_error>(HasSubstr("savepoint")));
        EXPECT_EQ(waiter.value("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid()"),
                  "0");
    }
    EXPECT_FALSE(waiter.inTransaction());
    waiter.execute("DELETE FROM pbx.extensions WHERE extension = '7001'");
}

// A DID is a whole number: a line queued before its module refused the word finds it refused when it runs.
TEST_F(Locks, AWordThatIsNoDidIsRefusedAndTheNumberKeepsItsDid) {
    waiter.execute("INSERT INTO pbx.didmapping (ext_number, did_number) VALUES ('7001', '5557001')");
    for (const std::string_view word : {"", "\x07", "5\x1b[2J", "\uff15\uff15", "\u00b9\u00b2"}) {
        const NumberLock lock(waiter, "7001");
        EXPECT_EQ(giveDidAndAnswer(waiter, "7001", word), didRefusal) << word;
    }
    EXPECT_EQ(waiter.value("SELECT did_number FROM pbx.didmapping WHERE ext_number = '7001'"), "5557001");
    waiter.execute("DELETE FROM pbx.didmapping WHERE ext_number = '7001'");
}

}  // namespace
}  // namespace trelvon
