#include <gmock/gmock.h>

#include "extension/qlv_operation.h"
#include "standins.h"

namespace trelvon {
namespace {

std::string run(const std::string& command, const std::string& password = "") {
    return QLVOperation{"127.0.0.1", "", password, command}.qlvCmdExecutor();
}

TEST(RemoteUnitKnown, GetsOneCommandOnceAndOnlyWithItsPassword) {
    EXPECT_EQ(run("set 1001 dnd on"), "Remote unit\r\nunit> set 1001 dnd on\r\nOK\r\nunit>");
    EXPECT_EQ(run("show\rreboot"), "");
    EXPECT_EQ(run("show", "wrong"), "");
    EXPECT_THAT(takeCalls(), testing::ElementsAre("ssh set 1001 dnd on"));
}

TEST(RemoteUnitNotTrusted, GetsNothing) {
    EXPECT_EQ(run("show"), "");
    EXPECT_THAT(takeCalls(), testing::IsEmpty());
}

}  // namespace
}  // namespace trelvon
