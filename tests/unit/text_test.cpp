#include "platform/text.h"

#include "support.h"

namespace trelvon {
namespace {

using Texts = std::vector<std::string>;

TEST(Text, SplitDropsOnlyTheEmptyPiecesAtTheEnd) {
    const std::pair<const char*, Texts> cases[] = {
        {"", {""}}, {"a", {"a"}}, {",", {}}, {",a", {"", "a"}}, {"a,,b,,", {"a", "", "b"}}};
    for (const auto& [text, pieces] : cases) {
        EXPECT_EQ(split(text, ','), pieces) << text;
    }
    EXPECT_EQ(splitKeepingEmpty("a,,", ','), (Texts{"a", "", ""}));
    EXPECT_EQ(splitLines("a\r\nb\r\rc\n"), (Texts{"a", "b", "", "c"}));
}

TEST(Text, NumbersAreASignAndDigitsThatFit) {
    EXPECT_EQ(parseInt("+007"), 7);
    EXPECT_EQ(parseInt("-2147483648"), INT32_MIN);
    EXPECT_EQ(parseLong("9223372036854775807"), INT64_MAX);
    for (const char* text : {"", "+", "+-1", " 1", "1 ", "1.0", "0x10", "2147483648"}) {
        EXPECT_FALSE(parseInt(text)) << text;
    }
    EXPECT_THROW(toLong("9223372036854775808"), std::invalid_argument);
}

TEST(Text, OtherAlphabetsAreLeftAlone) {
    EXPECT_EQ(trim("\t é \r\n"), "é");
    EXPECT_FALSE(hasControlCharacter("é"));
    EXPECT_TRUE(equalsIgnoreCase("Café", "cAFé"));
    EXPECT_FALSE(equalsIgnoreCase("[", "{"));
}

}  // namespace
}  // namespace trelvon
