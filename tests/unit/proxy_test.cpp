#include <fmt/core.h>
#include <gtest/gtest.h>

#include "extension/proxy.h"

namespace trelvon {
namespace {

// The digests as kamctl computes them: `echo -n "user:domain:password" | md5sum`.
constexpr const char* firstAt127 = "be634626507c94e610ee00c102ad57d4";

// kamctl's answer of a read that ended well and said nothing on its error stream.
ProcessResult printed(std::string output) {
    return {.output = std::move(output)};
}

TEST(ProxyReadBack, CountsOnlyAnAnswerThatBearsItsMark) {
    struct Case {
        std::string printed;
        std::optional<std::size_t> subscribers;
    };
    const Case cases[] = {
        // psql, as kamctl runs it for `db exec`, after its echo of the query, and for `db roexec`.
        {"pgsql_query: psql -A -q -t -P fieldsep='\t' -c 'SELECT 'trelvon-answered' AS answered'\n"
         "trelvon-answered\t\t\ntrelvon-subscriber\t127.0.0.1\tx\n",
         1},
        {"trelvon-answered||\n", 0},
        {fmt::format("trelvon-answered||\ntrelvon-subscriber|127.0.0.1|{}\n", firstAt127), 1},
        {"trelvon-subscriber|127.0.0.1|x\ntrelvon-subscriber|other|y\ntrelvon-answered||\n", 2},
        // The MySQL client, with its heading.
        {fmt::format("answered\tdomain\tha1\ntrelvon-answered\t\t\ntrelvon-subscriber\t127.0.0.1\t{}\n", firstAt127),
         1},
        // No answer, in any language, and whatever else kamctl prints.
        {"", std::nullopt},
        {"psql: error: connection to server at \"127.0.0.1\", port 5432 failed: Connection refused\n", std::nullopt},
        {"psql: Fehler: Verbindung zum Server auf »127.0.0.1«, Port 5432 fehlgeschlagen\n", std::nullopt},
        {"server closed the connection unexpectedly\nconnection to server was lost\n", std::nullopt},
        {"pgsql_ro_query: psql -A -q -t -h 127.0.0.1 -c 'SELECT 'trelvon-answered' AS answered, '' AS domain'\n",
         std::nullopt},
        {"** ERROR: missing query parameter\n", std::nullopt},
        {"trelvon-answeredx||\ntrelvon-subscriber|127.0.0.1|x\n", std::nullopt},
    };
    for (const Case& each : cases) {
        const auto subscribers = subscribersIn(printed(each.printed));
        EXPECT_EQ(subscribers ? std::optional(subscribers->size()) : std::nullopt, each.subscribers) << each.printed;
    }
}

TEST(ProxyReadBack, KnowsThePasswordByTheDigestThatTheProxyChecks) {
    const auto subscribers =
        subscribersIn(printed(fmt::format("trelvon-answered||\ntrelvon-subscriber|127.0.0.1|{}\n", firstAt127)));
    ASSERT_TRUE(subscribers);
    EXPECT_TRUE(holdsPassword(*subscribers, "1001", "first"));
    EXPECT_FALSE(holdsPassword(*subscribers, "1001", "second"));
    EXPECT_FALSE(holdsPassword(*subscribers, "1002", "first"));
    EXPECT_FALSE(holdsPassword({}, "1001", "first"));

    // A domain and a password with a failure word in them are as good as any, and the digest's case does not matter.
    const auto terrorbird = subscribersIn(printed(fmt::format(
        "trelvon-answered||\ntrelvon-subscriber|PBX.TERRORBIRD.TEST|{}\n", "2FAA73009B24828F834D37463573B977")));
    ASSERT_TRUE(terrorbird);
    EXPECT_TRUE(holdsPassword(*terrorbird, "1001", "ERROR"));

    // A domain that holds the separator still counts as a subscriber that is there.
    const auto split = subscribersIn(printed("trelvon-answered||\ntrelvon-subscriber|a|b|c\n"));
    ASSERT_TRUE(split);
    ASSERT_EQ(split->size(), 1U);
    EXPECT_EQ(split->front().domain, "a|b");
}

TEST(ProxyReadBack, AsksOnlyForTheNumbersSubscribers) {
    EXPECT_EQ(subscriberQuery("1001"),
              "SELECT 'trelvon-answered' AS answered, '' AS domain, '' AS ha1 UNION ALL SELECT 'trelvon-subscriber', "
              "domain, ha1 FROM subscriber WHERE username = '1001'");
}

TEST(ProxyReadOfMany, GivesTheNamesHeldOnlyFromAnAnswer) {
    EXPECT_EQ(heldNamesQuery({"1001", "*7"}),
              "SELECT 'trelvon-answered' AS answered, '' AS username UNION ALL SELECT 'trelvon-held', username FROM "
              "subscriber WHERE username IN ('1001', '*7')");
    EXPECT_THROW(heldNamesQuery({"1001", "1'0"}), std::invalid_argument);
    EXPECT_EQ(heldNamesIn(printed("pgsql_query: psql -c 'SELECT 'trelvon-answered' AS answered'\ntrelvon-answered\t\n"
                                  "trelvon-held\tAb1\ntrelvon-held|7\n")),
              (std::set<std::string>{"ab1", "7"}));
    EXPECT_EQ(heldNamesIn(printed("trelvon-answered|\n")), std::set<std::string>{});
    EXPECT_EQ(heldNamesIn(printed("trelvon-held\t1001\n")), std::nullopt);
    EXPECT_EQ(heldNamesIn(printed("psql: error: connection to server at \"127.0.0.1\" failed\n")), std::nullopt);
}

// psql, given a FETCH_COUNT, prints each batch of rows as it comes: a connection lost at a later batch leaves the first
// rows, marks and all, and shows only in its exit status and on its error stream.
TEST(ProxyReads, CountAnAnswerOnlyWhereKamctlEndedWellAndToldOfNoFailure) {
    const std::string lost =
        "server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally\n"
        "\tbefore or while processing the request.\nconnection to server was lost\n";
    struct Case {
        int status;
        std::string errors;
        bool whole;
    };
    const Case cases[] = {
        {0, "", true},
        {0, "\n", true},
        // Warnings and notices, as psql, the server and the MySQL client word them, tell of no failure.
        {0, "mysql: [Warning] Using a password on the command line interface can be insecure.\n", true},
        {0, "WARNING:  there is no transaction in progress\nNOTICE:  x\npsql: warning: extra argument\n", true},
        // ... with the lines that the server adds to one, as every connection to a database made before an upgrade
        // of the C library gets.
        {0,
         "WARNING:  database \"kamailio\" has a collation version mismatch\nDETAIL:  The database was created using "
         "collation version 2.31, but the operating system provides version 2.36.\nHINT:  Rebuild all objects in this "
         "database that use the default collation.\n",
         true},
        {0, "DETAIL:  x\n", false},
        {0, "WARNING:  x\nHINT:  y\nERROR:  z\nDETAIL:  w\n", false},
        {2, lost, false},
        {2, "", false},
        {1, "", false},
        {0, lost, false},
        {0, "ERROR:  canceling statement due to statement timeout\n", false},
        {0, "ERROR 2013 (HY000) at line 1: Lost connection to MySQL server during query\n", false},
        {0, "WARNING:  x\nkamctl: line 3: psql: Killed\n", false},
        {0, "a warning: x\n", false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.errors);
        const std::optional<std::vector<ProxySubscriber>> subscribers =
            subscribersIn({.status = each.status,
                           .output = "trelvon-answered\t\t\ntrelvon-subscriber\tx\ty\n",
                           .errors = each.errors});
        EXPECT_EQ(subscribers.has_value(), each.whole);
        const std::optional<std::set<std::string>> held = heldNamesIn(
            {.status = each.status, .output = "trelvon-answered\t\ntrelvon-held\t1001\n", .errors = each.errors});
        EXPECT_EQ(held.has_value(), each.whole);
    }
}

TEST(ProxyPassword, IsRefusedWhereKamctlWouldChangeItAndNamesWhy) {
    struct Case {
        const char* number;
        const char* password;
        const char* refusal;  // nothing where it is fit
        bool split;
    };
    const Case cases[] = {
        {"1001", "Secret9", nullptr, false},
        {"1001", "ERROR", nullptr, false},
        {"1001", "xerror:", nullptr, false},
        {"1001", "FATAL:1", nullptr, false},
        {"1001", "a-b_c.d+e%f$g(h)]", nullptr, false},
        {"1001", "****", "holds '*', which", true},
        {"1001", "???", "holds '?', which", true},
        {"1001", "a[b", "holds '[', which", true},
        {"1001", "open sesame", "holds a blank, which", true},
        {"1001", "* ?", "holds a blank and '*' and '?', which", true},
        {"1001", "it's", "a quote, a backslash or a control character", false},
        {"1001", "a\\b", "a quote, a backslash or a control character", false},
        {"1001", "a\tb", "a quote, a backslash or a control character", false},
        {"1'0", "Secret9", "the number 1'0 is not fit", false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.password);
        EXPECT_EQ(isProxyPassword(each.password) && isProxyNumber(each.number), each.refusal == nullptr);
        if (each.refusal == nullptr) {
            EXPECT_NO_THROW(requireFitForKamctl(each.number, each.password));
            continue;
        }
        try {
            requireFitForKamctl(each.number, each.password);
            ADD_FAILURE() << "not refused";
        } catch (const SplitByKamctl& error) {
            EXPECT_TRUE(each.split);
            EXPECT_NE(std::string(error.what()).find(each.refusal), std::string::npos) << error.what();
        } catch (const std::invalid_argument& error) {
            EXPECT_FALSE(each.split);
            EXPECT_NE(std::string(error.what()).find(each.refusal), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace trelvon
