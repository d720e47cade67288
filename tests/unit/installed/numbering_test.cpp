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

}  // namespace
}  // namespace trelvon
