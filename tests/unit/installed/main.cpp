#include <gmock/gmock.h>

#include <iostream>

#include "platform/files.h"
#include "platform/log.h"

int main(int argc, char** argv) {
    using namespace trelvon;

    if (systemPath("").empty()) {
        std::cerr << "These tests change the installation that they run in: use scripts/test system/core\n";
        return 2;
    }
    configureLogging(systemPath("/etc/zentrova/logproperties/tavrotrelvon.properties"));
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
