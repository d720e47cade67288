#include "core/numbers.h"

#include <gmock/gmock.h>

namespace trelvon {
namespace {

using Texts = std::vector<std::string>;

TEST(Numbers, ASingleNumberStaysAsTypedAndARangeIsPlainDecimal) {
    const std::pair<const char*, Texts> cases[] = {
        {"007", {"007"}}, {"*7-", {"*7-"}},      {"008-010", {"8", "9", "10"}},
        {"9-8", {}},      {"1-2-9", {"1", "2"}}, {"2147483646-2147483647", {"2147483646", "2147483647"}},
    };
    for (const auto& [operand, numbers] : cases) {
        EXPECT_EQ(Numbers(operand).list(), numbers) << operand;
    }
    EXPECT_THAT(Numbers("9223372036854775807-9223372036854775807", {.largeBounds = true}).list(),
                testing::ElementsAre("9223372036854775807"));
}

TEST(Numbers, NoRangeIsWalkedBeyondItsLimit) {
    EXPECT_EQ(Numbers("1000-2000").list().size(), 1001U);
    EXPECT_THROW(Numbers("1000-2001").list(), RangeTooWide);
    EXPECT_THROW(Numbers("1-9999999999", {.largeBounds = true}).list(), RangeTooWide);
    EXPECT_EQ(Numbers("1-9999999999").refusal("bad"), rangeTooWideReply);
    EXPECT_EQ(Numbers("0-100000", {.widest = widestLaterRange}).refusal("bad"), std::nullopt);
    EXPECT_EQ(Numbers("0-100001", {.widest = widestLaterRange}).refusal("bad"), rangeTooWideReply);
}

TEST(Numbers, ABadBoundIsRefused) {
    for (const char* operand : {"a-5", "5-b", "-5", "1--5", "2147483647-2147483648"}) {
        EXPECT_EQ(Numbers(operand).refusal("bad"), "bad") << operand;
        EXPECT_THROW(Numbers(operand).list(), std::invalid_argument) << operand;
    }
}

}  // namespace
}  // namespace trelvon
