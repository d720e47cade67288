#include <fmt/core.h>
#include <gtest/gtest.h>

#include "extension/proxy.h"

namespace trelvon {
namespace {

constexpr const char* refusedConnection =
    "psql: error: connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  database \"kamailio\" is not "
    "currently accepting connections\n";
constexpr const char* query =
    "pgsql_query: psql -A -q -t -h 127.0.0.1 -U kamailio kamailio -c 'delete from subscriber "
    "where username='1001' and domain='127.0.0.1';'\n";

TEST(KamctlFailure, IsSeenInWhatItPrintedWhateverItsStatus) {
    struct Case {
        const char* action;
        std::string printed;
        bool fails;
    };
    const std::string absent = "** ERROR: non-existent user '1001'\n";
    const Case cases[] = {
        {"rm", query + std::string(query), false},
        {"rm", absent, false},
        {"rm", "** ERROR: non-existent user '1002'\n", true},
        {"rm", std::string(refusedConnection) + query + refusedConnection, true},
        {"rm", refusedConnection + absent, true},
        {"rm", "psql: error: connection to server on socket \"/run/postgresql/.s.PGSQL.5432\" failed\n", true},
        {"rm", "FATAL:  terminating connection due to administrator command\n", true},
        {"rm", "ERROR 2002 (HY000): Can't connect to local server through socket '/run/mysqld/mysqld.sock' (2)\n",
         true},
        {"rm", "ERROR:  relation \"subscriber\" does not exist\n", true},
        {"passwd", absent, true},
        {"passwd", "** INFO: password change succeeded\n", false},
        {"add", "new user '1001' added\n", false},
        {"add", std::string(refusedConnection) + "** INFO: user '1001' already exists\n", true},
    };
    for (const Case& each : cases) {
        const std::optional<std::string_view> password =
            std::string_view(each.action) == "rm" ? std::nullopt : std::optional<std::string_view>("Secret9");
        EXPECT_EQ(kamctlFailure(each.action, "1001", each.printed, password).has_value(), each.fails)
            << each.action << ": " << each.printed;
    }
}

TEST(KamctlFailure, LogsTheWordsOfRmAndNeverThoseOfACallWithAPassword) {
    EXPECT_EQ(kamctlFailure("rm", "1001", std::string(refusedConnection) + query + refusedConnection, std::nullopt),
              "kamctl rm 1001 reported a failure: psql: error: connection to server at \"127.0.0.1\", port 5432 "
              "failed: FATAL:  database \"kamailio\" is not currently accepting connections");
    EXPECT_EQ(kamctlFailure("rm", "1001", "ERROR:  x\tis\x1b[31m wrong\n", std::nullopt),
              "kamctl rm 1001 reported a failure: ERROR:  x is [31m wrong");
    for (const char* action : {"add", "passwd"}) {
        const std::string printed =
            std::string(refusedConnection) + "ERROR:  value too long for type character varying(64): 'Secret9'\n";
        const std::optional<std::string> failure = kamctlFailure(action, "1001", printed, "Secret9");
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->find("Secret9"), std::string::npos) << *failure;
        EXPECT_EQ(failure->find("accepting"), std::string::npos) << *failure;
    }
}

TEST(KamctlFailure, IsNotSeenInThePasswordThatItEchoes) {
    for (const char* password : {"ERROR", "xerror:", "FATAL:1", "non-existent"}) {
        const std::string printed = fmt::format(
            "update subscriber set password='{}' WHERE username='1001';\n** INFO: password change succeeded\n",
            password);
        EXPECT_FALSE(kamctlFailure("passwd", "1001", printed, password)) << password;
    }
}

}  // namespace
}  // namespace trelvon
