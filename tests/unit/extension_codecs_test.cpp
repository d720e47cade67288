#include <gtest/gtest.h>

#include "extension/hex_codec.h"
#include "extension/realtime_event.h"

namespace trelvon {
namespace {

TEST(HexCodec, ReadsPairsAndRefusesTheWholeTextForABadOne) {
    EXPECT_EQ(hexCodec::decode("00fF10"), std::string("\x00\xff\x10", 3));
    EXPECT_EQ(hexCodec::decode("abz"), "\xab");
    EXPECT_EQ(hexCodec::decode("-1+a"), "\xff\x0a");
    EXPECT_EQ(hexCodec::decode(""), "");
    for (const char* text : {"00zz", "1z", "0x", " 1", "--", "1-"}) {
        EXPECT_THROW(hexCodec::decode(text), std::invalid_argument) << text;
    }
}

TEST(RealtimeEvent, HasAllItsMembersInOrder) {
    EXPECT_EQ((websocketApidata{.topic = "mdm_1001", .subTopic = "resetAppData"}.json()),
              R"({"uuid":null,"topic":"mdm_1001","subTopic":"resetAppData","number":null,"name":null,"state":null,)"
              R"("talkingToNumber":null,"talkingToName":null,"stateTime":null,"direction":null,"uuidOnHold":null})");
}

}  // namespace
}  // namespace trelvon
