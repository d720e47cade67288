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

}  // namespace
}  // namespace trelvon
