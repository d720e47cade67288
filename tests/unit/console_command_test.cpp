#include <gmock/gmock.h>

#include "core/switch_console.h"

namespace trelvon {
namespace {

TEST(ConsoleCommand, AnOperandCannotEndItsQuotesOrItsCommand) {
    for (const char* operand : {"a' 'b", "a\\", "a;;system id", "a\nsystem id", "a\rb"}) {
        EXPECT_FALSE(ConsoleCommand("agent del '{}'", operand).isSafe()) << operand;
    }
    EXPECT_FALSE(ConsoleCommand("fifo {}{}", "a;", ";system id").isSafe());
    EXPECT_TRUE(ConsoleCommand("agent set '{}' '{}'", "Logged Out; [a=1]", 5).isSafe());
}

TEST(ConsoleCommand, ATypedCommandMustOnlySurviveTheClient) {
    EXPECT_TRUE(ConsoleCommand::asTyped("status;;show 'calls'").isSafe());
    EXPECT_FALSE(ConsoleCommand::asTyped("status\nshow calls").isSafe());
    EXPECT_TRUE(ConsoleCommand::asTyped(std::string(1023, 'x')).isSafe());
    EXPECT_FALSE(ConsoleCommand::asTyped(std::string(1024, 'x')).isSafe());
}

TEST(ConsoleAnswer, IsASuccessOnlyWhereTheSwitchSaysSo) {
    struct Case {
        bool ran;
        int status;
        const char* output;
        bool succeeded;
    };
    const Case cases[] = {
        {true, 0, "+OK\n", true},
        {true, 0, "+OK [Success]\n", true},
        {true, 0, "+OK acl reloaded\n", true},
        // A connection to the switch lost before its answer, or an answer of no success.
        {true, 0, "", false},
        {true, 0, "\n", false},
        {true, 0, "-ERR Agent not found!\n", false},
        {true, 0, "+OK\n-ERR Tier already exist!\n", false},
        {true, 0, "-USAGE: fifo_member add|del <fifo_name> <originate_string>\n", false},
        {true, 0, "ok\n", false},
        {true, 255, "+OK\n", false},
        {false, 0, "+OK\n", false},
    };
    for (const Case& each : cases) {
        const ConsoleAnswer answer{.ran = each.ran, .status = each.status, .output = each.output};
        EXPECT_EQ(answer.succeeded(), each.succeeded) << each.status << ' ' << each.output;
    }
}

}  // namespace
}  // namespace trelvon
