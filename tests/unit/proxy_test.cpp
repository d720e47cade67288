#include <fmt/core.h>
#include <gtest/gtest.h>

#include "extension/proxy.h"

namespace trelvon {
namespace {

// The digests as kamctl computes them: `echo -n "user:domain:password" | md5sum`.
constexpr const char* firstAt127 = "be634626507c94e610ee00c102ad57d4";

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
        const auto subscribers = subscribersIn(each.printed);
        EXPECT_EQ(subscribers ? std::optional(subscribers->size()) : std::nullopt, each.subscribers) << each.printed;
    }
}

TEST(ProxyReadBack, KnowsThePasswordByTheDigestThatTheProxyChecks) {
    const auto subscribers =
        subscribersIn(fmt::format("trelvon-answered||\ntrelvon-subscriber|127.0.0.1|{}\n", firstAt127));
    ASSERT_TRUE(subscribers);
    EXPECT_TRUE(holdsPassword(*subscribers, "1001", "first"));
    EXPECT_FALSE(holdsPassword(*subscribers, "1001", "second"));
    EXPECT_FALSE(holdsPassword(*subscribers, "1002", "first"));
    EXPECT_FALSE(holdsPassword({}, "1001", "first"));

    // A domain and a password with a failure word in them are as good as any, and the digest's case does not matter.
    const auto terrorbird = subscribersIn(fmt::format("trelvon-answered||\ntrelvon-subscriber|PBX.TERRORBIRD.TEST|{}\n",
                                                      "2FAA73009B24828F834D37463573B977"));
    ASSERT_TRUE(terrorbird);
    EXPECT_TRUE(holdsPassword(*terrorbird, "1001", "ERROR"));

    // A domain that holds the separator still counts as a subscriber that is there.
    const auto split = subscribersIn("trelvon-answered||\ntrelvon-subscriber|a|b|c\n");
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
    EXPECT_EQ(heldNamesIn("pgsql_query: psql -c 'SELECT 'trelvon-answered' AS answered'\ntrelvon-answered\t\n"
                          "trelvon-held\tAb1\ntrelvon-held|7\n"),
              (std::set<std::string>{"ab1", "7"}));
    EXPECT_EQ(heldNamesIn("trelvon-answered|\n"), std::set<std::string>{});
    EXPECT_EQ(heldNamesIn("trelvon-held\t1001\n"), std::nullopt);
    EXPECT_EQ(heldNamesIn("psql: error: connection to server at \"127.0.0.1\" failed\n"), std::nullopt);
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
