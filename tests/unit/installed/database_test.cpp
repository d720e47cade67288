#include <gmock/gmock.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <thread>

#include "core/app_config.h"
#include "platform/descriptor.h"
#include "platform/peers_of_a_command.h"
#include "platform/text.h"

namespace trelvon {
namespace {

using testing::ElementsAre;

// The two servers differ in how parameters are written.
struct Postgres {
    Sql db = appConfig::getInstance().getDbConnection();
    static constexpr SqlText insert = "INSERT INTO t (id, name, flag) VALUES ($1, $2, $3)";
    static constexpr SqlText hangUp = "SELECT pg_terminate_backend(pg_backend_pid())";
    static std::string url() { return appConfig::readAppConfig().get("jdbcUrl"); }
};

struct MariaDb {
    MySql db = appConfig::getInstance().getHssDBMysqlConnection();
    static constexpr SqlText insert = "INSERT INTO t (id, name, flag) VALUES (?, ?, ?)";
    static constexpr SqlText hangUp = "KILL CONNECTION_ID()";
    static std::string url() { return appConfig::readAppConfig().get("hssdburl"); }
};

template <typename Server>
struct Databases : testing::Test, Server {
    Databases() { this->db.execute("CREATE TEMPORARY TABLE t (id integer PRIMARY KEY, name text, flag boolean)"); }

    void add(int id) { this->db.execute(Server::insert, id, "", 0); }
    std::vector<std::string> ids() { return this->db.column("SELECT id FROM t ORDER BY id"); }
};

using Servers = testing::Types<Postgres, MariaDb>;
TYPED_TEST_SUITE(Databases, Servers);

TYPED_TEST(Databases, ValuesComeBackAsTheyWereSent) {
    const std::string name = "x'); DROP TABLE t; -- \\ ? $1 ü\n" + std::string(20'000, 'y');
    this->db.execute(this->insert, -1, name, 1);
    this->db.execute(this->insert, 2, std::nullopt, std::optional<int>());
    this->add(3);

    const Rows rows = this->db.query("SELECT * FROM t ORDER BY id");
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0].integer("id"), -1);
    EXPECT_EQ(rows[0].text("name"), name);
    EXPECT_TRUE(rows[0].flag("flag"));
    EXPECT_EQ(rows[1].text("name", "null"), "null");
    EXPECT_FALSE(rows[1].flag("flag"));
    EXPECT_EQ(rows[2].text("name", "null"), "");
    EXPECT_THROW(rows[0].text("other"), SqlError);
    EXPECT_EQ(this->db.value("SELECT id FROM t ORDER BY id"), "3");
    EXPECT_EQ(this->db.value("SELECT id FROM t WHERE id = 9"), std::nullopt);
}

TYPED_TEST(Databases, ARowThatAlreadyHadTheValueCountsAsChanged) {
    this->add(1);
    EXPECT_EQ(this->db.execute("UPDATE t SET name = ''"), 1);
    EXPECT_EQ(this->db.execute("UPDATE t SET name = '' WHERE id = 9"), 0);
}

TYPED_TEST(Databases, AFailedStatementLeavesTheConnectionUsable) {
    this->add(1);
    EXPECT_THROW(this->add(1), SqlError);
    EXPECT_THROW(this->db.execute("SELECT nonsense"), SqlError);
    EXPECT_THROW(this->db.execute(this->insert, 5), SqlError);
    this->add(2);
    EXPECT_THAT(this->ids(), ElementsAre("1", "2"));
}

TYPED_TEST(Databases, OnlyACommittedTransactionLeavesRows) {
    {
        const Transaction dropped(this->db);
        this->add(1);
        Transaction inner(this->db);
        this->add(2);
        inner.commit();
    }
    Transaction outer(this->db);
    this->add(3);
    {
        const Transaction failed(this->db);
        this->add(4);
        EXPECT_THROW(this->add(3), SqlError);
    }
    this->add(5);
    outer.commit();
    EXPECT_THAT(this->ids(), ElementsAre("3", "5"));
}

std::vector<std::string> urlsOf(const ConnectionWatch& watch) {
    std::vector<std::string> urls;
    for (const DatabaseAddress& lost : watch.losses()) {
        urls.push_back(lost.url);
    }
    return urls;
}

TYPED_TEST(Databases, TheWatchSeesAConnectionBreakOffOnce) {
    const ConnectionWatch outer;
    this->add(1);
    const ConnectionWatch watch;
    EXPECT_THROW(this->add(1), SqlError);
    EXPECT_THAT(urlsOf(watch), ElementsAre());
    EXPECT_THROW(this->db.execute(TypeParam::hangUp), SqlError);
    EXPECT_THROW(this->add(2), SqlError);
    EXPECT_THAT(urlsOf(watch), ElementsAre(TypeParam::url()));
    EXPECT_THAT(urlsOf(outer), ElementsAre(TypeParam::url()));
}

using PostgresOnly = Databases<Postgres>;

TEST_F(PostgresOnly, ACommitAfterAFailedStatementIsNoSuccess) {
    {
        Transaction transaction(db);
        add(1);
        EXPECT_THROW(add(1), SqlError);
        EXPECT_THROW(transaction.commit(), SqlError);
    }
    EXPECT_THAT(ids(), ElementsAre());
}

TEST_F(PostgresOnly, AValueIsNotCutAtANul) {
    EXPECT_THROW(db.execute(insert, 1, std::string("a\0b", 3), true), SqlError);
}

// A statement that waits is given up at its end, and the connection goes on.
TEST_F(PostgresOnly, AWaitIsGivenUpAtItsEnd) {
    using namespace std::chrono_literals;
    Sql holder = appConfig::getInstance().getDbConnection();
    holder.execute("SELECT pg_advisory_lock(4242)");
    const Descriptor notice(eventfd(0, EFD_CLOEXEC));
    std::thread stopper([&] {
        std::this_thread::sleep_for(200ms);
        const std::uint64_t one = 1;
        EXPECT_EQ(write(notice.get(), &one, sizeof one), static_cast<ssize_t>(sizeof one));
    });
    const auto before = std::chrono::steady_clock::now();
    EXPECT_THROW(db.executeUntil({.descriptor = notice.get()}, "SELECT pg_advisory_lock(4242)"), SqlError);
    stopper.join();
    EXPECT_THROW(
        db.executeUntil({.deadline = std::chrono::steady_clock::now() + 200ms}, "SELECT pg_advisory_lock(4242)"),
        SqlError);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_FALSE(db.isLost());
    EXPECT_EQ(db.value("SELECT 1"), "1");

    // A wait that ends before its end succeeds.
    std::thread releaser([&] {
        std::this_thread::sleep_for(100ms);
        holder.execute("SELECT pg_advisory_unlock(4242)");
    });
    EXPECT_EQ(db.executeUntil({.deadline = std::chrono::steady_clock::now() + 10s}, "SELECT pg_advisory_lock(4242)"),
              1);
    releaser.join();
}

// The server process of a connection, stopped while this lives: it takes the connection's statements and answers
// none, as a server does that hangs.
class StoppedServer {
public:
    explicit StoppedServer(Sql& db) : process_(parseInt(db.value("SELECT pg_backend_pid()").value_or("")).value()) {
        EXPECT_EQ(kill(process_, SIGSTOP), 0);
    }
    StoppedServer(const StoppedServer&) = delete;
    StoppedServer& operator=(const StoppedServer&) = delete;
    ~StoppedServer() { kill(process_, SIGCONT); }

private:
    pid_t process_;
};

using Clock = std::chrono::steady_clock;

TEST_F(PostgresOnly, AServerThatLeavesAStatementUnansweredIsLostAfterTheLimitAndNotWaitedForAgain) {
    using namespace std::chrono_literals;
    add(1);
    const PeersOfACommand peers;
    const ConnectionWatch watch;
    const StoppedServer stopped(db);
    const auto before = Clock::now();
    EXPECT_THROW(add(2), SqlError);
    const auto waited = Clock::now() - before;
    EXPECT_GE(waited, statementSilenceLimit);
    EXPECT_LT(waited, statementSilenceLimit + 2s);
    EXPECT_TRUE(db.isLost());
    EXPECT_THAT(urlsOf(watch), ElementsAre(url()));
    EXPECT_THROW(add(3), SqlError);
    Sql other = appConfig::getInstance().getDbConnection();
    EXPECT_THROW(other.execute("SELECT 1"), ConnectionError);
    EXPECT_LT(Clock::now() - before, statementSilenceLimit + 2s);
}

// A server that waits for a lock sends nothing, as one that hangs does; asked, it tells the two apart, and the wait for
// a row that another session holds goes on past the limit, on a server that is not counted silent.
TEST_F(PostgresOnly, AStatementThatWaitsForAnotherSessionsRowIsWaitedForPastTheLimit) {
    using namespace std::chrono_literals;
    Sql holder = appConfig::getInstance().getDbConnection();
    holder.execute("CREATE TABLE IF NOT EXISTS held_rows (id integer PRIMARY KEY)");
    holder.execute("INSERT INTO held_rows VALUES (1) ON CONFLICT DO NOTHING");
    holder.execute("BEGIN");
    holder.execute("SELECT FROM held_rows WHERE id = 1 FOR UPDATE");
    const PeersOfACommand peers;
    const ConnectionWatch watch;
    const auto before = Clock::now();
    std::thread releaser([&] {
        std::this_thread::sleep_for(statementSilenceLimit + 2s);
        holder.execute("COMMIT");
    });
    std::int64_t changed = 0;
    EXPECT_NO_THROW(changed = db.execute("UPDATE held_rows SET id = 1 WHERE id = 1"));
    releaser.join();
    EXPECT_EQ(changed, 1);
    EXPECT_GE(Clock::now() - before, statementSilenceLimit + 2s);
    EXPECT_FALSE(db.isLost());
    EXPECT_THAT(urlsOf(watch), ElementsAre());
    EXPECT_EQ(db.value("SELECT 1"), "1");
    holder.execute("DROP TABLE held_rows");
}

// A stop ends each wait by its deadline: a statement's, and a lock's whose cancel the server does not answer. One that
// begins after it still gets the answer of a server that answers.
TEST_F(PostgresOnly, AStopEndsTheWaitsForAServerThatDoesNotAnswer) {
    using namespace std::chrono_literals;
    const Descriptor notice(eventfd(0, EFD_CLOEXEC));
    endDatabaseWaitsOnNotice(notice.get());
    struct Lifted {
        ~Lifted() {
            endDatabaseWaitsOnNotice(-1);
            endDatabaseWaitsBy({});
        }
    } const lifted;
    Sql holder = appConfig::getInstance().getDbConnection();
    holder.execute("SELECT pg_advisory_lock(4243)");
    Sql waiting = appConfig::getInstance().getDbConnection();
    const StoppedServer stoppedWhileWaiting(waiting);
    const StoppedServer stopped(db);

    const auto before = Clock::now();
    std::thread stopper([&] {
        std::this_thread::sleep_for(300ms);
        endDatabaseWaitsBy(Clock::now() + 500ms);
        const std::uint64_t one = 1;
        EXPECT_EQ(write(notice.get(), &one, sizeof one), static_cast<ssize_t>(sizeof one));
    });
    std::thread statement([&] { EXPECT_THROW(db.execute("SELECT 1"), SqlError); });
    EXPECT_THROW(waiting.executeUntil({.descriptor = notice.get()}, "SELECT pg_advisory_lock(4243)"), SqlError);
    statement.join();
    stopper.join();
    EXPECT_LT(Clock::now() - before, 1500ms);
    EXPECT_TRUE(waiting.isLost());
    EXPECT_TRUE(db.isLost());

    std::this_thread::sleep_for(500ms);
    Sql late = appConfig::getInstance().getDbConnection();
    EXPECT_EQ(late.value("SELECT 1"), "1");
}

using MariaDbOnly = Databases<MariaDb>;

TEST_F(MariaDbOnly, BytesSurviveInABlob) {
    const std::string key("\0\xff\x80'", 4);
    db.execute("ALTER TABLE t MODIFY name blob");
    db.execute(insert, 1, SqlValue::binary(key), 0);
    EXPECT_EQ(db.value("SELECT name FROM t"), key);
}

TEST(Connecting, IsTriedOnceAndOnlyForAStatement) {
    int failures = 0;
    const auto count = [&](const std::string&) { ++failures; };
    Sql postgres({.url = "jdbc:postgresql://127.0.0.1:1/switch", .onConnectionError = count});
    MySql mariaDb({.url = "jdbc:mysql://127.0.0.1:1/hss_db", .onConnectionError = count});
    EXPECT_EQ(failures, 0);
    {
        const ConnectionWatch watch;
        for (Database* db : std::initializer_list<Database*>{&postgres, &postgres, &mariaDb, &mariaDb}) {
            EXPECT_THROW(db->execute("SELECT 1"), ConnectionError);
        }
        EXPECT_THAT(urlsOf(watch),
                    ElementsAre("jdbc:postgresql://127.0.0.1:1/switch", "jdbc:mysql://127.0.0.1:1/hss_db"));
    }
    EXPECT_EQ(failures, 2);
}

TEST(Connecting, AWatchThatKeepsItsLossesHidesThemFromTheWatchesAroundIt) {
    Sql postgres({.url = "jdbc:postgresql://127.0.0.1:1/switch"});
    MySql mariaDb({.url = "jdbc:mysql://127.0.0.1:1/hss_db"});
    const ConnectionWatch outer;
    {
        const ConnectionWatch optional(ConnectionWatch::Losses::kept);
        {
            const ConnectionWatch inner;
            EXPECT_THROW(mariaDb.execute("SELECT 1"), ConnectionError);
            EXPECT_THAT(urlsOf(inner), ElementsAre("jdbc:mysql://127.0.0.1:1/hss_db"));
        }
        EXPECT_THAT(urlsOf(optional), ElementsAre("jdbc:mysql://127.0.0.1:1/hss_db"));
    }
    EXPECT_THAT(urlsOf(outer), ElementsAre());
    // Met again outside it, the same failure counts.
    EXPECT_THROW(mariaDb.execute("SELECT 1"), ConnectionError);
    EXPECT_THROW(postgres.execute("SELECT 1"), ConnectionError);
    EXPECT_THAT(urlsOf(outer), ElementsAre("jdbc:mysql://127.0.0.1:1/hss_db", "jdbc:postgresql://127.0.0.1:1/switch"));
}

}  // namespace
}  // namespace trelvon
