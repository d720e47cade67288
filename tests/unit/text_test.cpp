#include "platform/text.h"

#include "support.h"

namespace trelvon {
namespace {

using Texts = std::vector<std::string>;
using namespace std::literals;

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

TEST(Text, EveryControlCharacterButTheTabIsEscaped) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a\nb\rc\x1b[2J\x7f\x00"sv, "a\\nb\\rc\\x1b[2J\\x7f\\x00"},
        {"\tkept", "\tkept"},
        // A typed escape stays apart from the control that it names.
        {"6\\n4 \\x1b \\u2028 \\x9b \\", "6\\\\n4 \\\\x1b \\\\u2028 \\\\x9b \\\\"},
        {"\\\n", "\\\\\\n"},
        // C1 controls as characters: CSI, NEL and the first and last; then the line and paragraph separators.
        {"\xc2\x9b"
         "2J \xc2\x85 \xc2\x80\xc2\x9f",
         "\\u009b2J \\u0085 \\u0080\\u009f"},
        {"a\xe2\x80\xa8"
         "b\xe2\x80\xa9"
         "c",
         "a\\u2028b\\u2029c"},
        // Bytes that are no part of a character: alone, after a cut sequence, an overlong form or a surrogate.
        {"\x9b[2J\x80", "\\x9b[2J\\x80"},
        {"\xe2\x80", "\xe2\\x80"},
        {"\xc0\x9b", "\xc0\\x9b"},
        {"\xed\xa0\x80", "\xed\xa0\\x80"},
        // What is no control stays as it is, a byte of no character above 0x9f too.
        {"\xc2\xa0é８٨\xe2\x80\xa7\xf0\x9f\x98\x80", "\xc2\xa0é８٨\xe2\x80\xa7\xf0\x9f\x98\x80"},
        {"\xff\xc3(", "\xff\xc3("},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(escapeControlCharacters(text), escaped) << text;
    }
}

// Whatever control a line quotes, what reaches the log is visible ASCII.
TEST(Text, NoControlCharacterIsLeftRaw) {
    const auto utf8 = [](char32_t code) {
        std::string text;
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xc0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            text += static_cast<char>(0xe0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            text += static_cast<char>(0x80 | (code & 0x3f));
        }
        return text;
    };
    std::vector<std::string> controls;
    for (char32_t code = 0; code <= 0x9f; ++code) {
        if (code != '\t' && (code < ' ' || code >= 0x7f)) {
            controls.push_back(utf8(code));
            controls.emplace_back(1, static_cast<char>(code));
        }
    }
    controls.push_back(utf8(0x2028));
    controls.push_back(utf8(0x2029));
    for (const std::string& control : controls) {
        const std::string escaped = escapeControlCharacters(control);
        EXPECT_TRUE(std::ranges::all_of(escaped, [](unsigned char c) { return c >= ' ' && c < 0x7f; })) << escaped;
    }
}

TEST(Text, OtherAlphabetsAreLeftAlone) {
    EXPECT_EQ(trim("\t é \r\n"), "é");
    EXPECT_FALSE(hasControlCharacter("é"));
    EXPECT_TRUE(equalsIgnoreCase("Café", "cAFé"));
    EXPECT_FALSE(equalsIgnoreCase("[", "{"));
}

}  // namespace
}  // namespace trelvon
