#include "core/switch_console.h"

#include <gmock/gmock.h>

#include "standins.h"

namespace trelvon {
namespace {

using testing::ElementsAre;

TEST(SwitchConsole, OnlyAnAccessListReloadAlsoGoesToTheTrunkGateway) {
    takeCalls();
    executeCommand({"RELOADACL"});
    executeCommand({"reloadxml"});
    EXPECT_THAT(takeCalls(), ElementsAre("fs_cli -x RELOADACL", "fs_cli -P 8023 -x RELOADACL", "fs_cli -x reloadxml"));
}

TEST(SwitchConsole, AnUnsafeCommandStartsNothing) {
    takeCalls();
    EXPECT_FALSE(executeCommand({"fifo list {}", "a;;status"}).ran);
    EXPECT_EQ(fromSwitchRead(ConsoleCommand::asTyped("status\nstatus")), std::nullopt);
    EXPECT_THAT(takeCalls(), ElementsAre());
}

TEST(SwitchConsole, TellsARefusalFromASwitchThatIsDown) {
    const std::string steering = systemPath("/var/standins/fs_cli");
    EXPECT_TRUE(executeCommand({"reloadxml"}).succeeded());

    replaceFile(steering, "refuse\n");
    const ConsoleAnswer refused = executeCommand({"reloadxml"});
    EXPECT_TRUE(refused.delivered());
    EXPECT_FALSE(refused.succeeded());

    replaceFile(steering, "down\n");
    EXPECT_FALSE(executeCommand({"reloadxml"}).delivered());
    removeFile(steering);
}

}  // namespace
}  // namespace trelvon
