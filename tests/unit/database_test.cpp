#include "platform/mysql.h"
#include "platform/sql.h"

#include "support.h"

#include <chrono>
#include <future>

namespace trelvon {
namespace {

using namespace std::chrono_literals;

// How long the first statement takes to fail, on a server that takes the connection and then says nothing.
template <typename Client>
std::chrono::steady_clock::duration failureTime(const std::string& scheme, const std::string& name) {
    const Listener silent;
    Client db({.url = scheme + "://127.0.0.1:" + std::to_string(silent.port) + "/" + name});
    const auto before = std::chrono::steady_clock::now();
    EXPECT_THROW(db.execute("SELECT 1"), ConnectionError);
    EXPECT_TRUE(db.isLost());
    return std::chrono::steady_clock::now() - before;
}

TEST(Connecting, ToAServerThatSaysNothingIsALostConnectionWithinSeconds) {
    auto postgres = std::async(std::launch::async, failureTime<Sql>, "jdbc:postgresql", "switch");
    auto mariaDb = std::async(std::launch::async, failureTime<MySql>, "jdbc:mysql", "hss_db");
    EXPECT_LT(postgres.get(), 8s);
    EXPECT_LT(mariaDb.get(), 20s);
}

}  // namespace
}  // namespace trelvon
