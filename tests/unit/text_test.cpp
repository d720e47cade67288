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
        // Bytes that are no part of a character, each escaped: alone, a cut sequence, overlong forms, a surrogate and
        // code points above U+10FFFF.
        {"\x9b[2J\x80", "\\x9b[2J\\x80"},
        {"6\xff"
         "4",
         "6\\xff4"},
        {"\xe2\x80", "\\xe2\\x80"},
        {"\xff\xc3(", "\\xff\\xc3("},
        {"\xc0\x9b \xc1\xbf \xe0\x9f\xbf \xf0\x8f\xbf\xbf",
         "\\xc0\\x9b \\xc1\\xbf \\xe0\\x9f\\xbf \\xf0\\x8f\\xbf\\xbf"},
        {"\xed\xa0\x80\xed\xbf\xbf", "\\xed\\xa0\\x80\\xed\\xbf\\xbf"},
        {"\xf4\x90\x80\x80 \xf5\x80\x80\x80", "\\xf4\\x90\\x80\\x80 \\xf5\\x80\\x80\\x80"},
        // What is UTF-8 and no control stays as it is: the first and last of each length and around the surrogates.
        {"\xc2\xa0é８٨\xe2\x80\xa7\xf0\x9f\x98\x80", "\xc2\xa0é８٨\xe2\x80\xa7\xf0\x9f\x98\x80"},
        {"\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
         "\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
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

// Whether the text is UTF-8, by the table of RFC 3629: the bytes that may follow each first byte.
bool isUtf8(std::string_view text) {
    while (!text.empty()) {
        const unsigned char lead = text.front();
        const auto [length, low, high] = lead < 0x80                    ? std::tuple(1, 0x80, 0xbf)
                                         : lead >= 0xc2 && lead <= 0xdf ? std::tuple(2, 0x80, 0xbf)
                                         : lead == 0xe0                 ? std::tuple(3, 0xa0, 0xbf)
                                         : lead == 0xed                 ? std::tuple(3, 0x80, 0x9f)
                                         : lead >= 0xe1 && lead <= 0xef ? std::tuple(3, 0x80, 0xbf)
                                         : lead == 0xf0                 ? std::tuple(4, 0x90, 0xbf)
                                         : lead == 0xf4                 ? std::tuple(4, 0x80, 0x8f)
                                         : lead >= 0xf1 && lead <= 0xf3 ? std::tuple(4, 0x80, 0xbf)
                                                                        : std::tuple(0, 0, 0);
        if (length == 0 || text.size() < static_cast<std::size_t>(length)) {
            return false;
        }
        for (int at = 1; at < length; ++at) {
            const unsigned char next = text[at];
            if (next < (at == 1 ? low : 0x80) || next > (at == 1 ? high : 0xbf)) {
                return false;
            }
        }
        text.remove_prefix(length);
    }
    return true;
}

// Whatever bytes a line quotes, what reaches the log is UTF-8, and what was UTF-8 without a control stays as it was.
TEST(Text, EveryEscapedTextIsUtf8) {
    for (int first = 0; first < 0x100; ++first) {
        for (int second = 0; second < 0x100; ++second) {
            const std::string pair{static_cast<char>(first), static_cast<char>(second)};
            // Alone, before a byte that may end a character, and after the first byte of the longest ones.
            for (const std::string& quoted : {pair, pair + "\x80", "\xf0" + pair + "\x80", "\xf4" + pair + "\x80"}) {
                const std::string escaped = escapeControlCharacters(quoted);
                ASSERT_TRUE(isUtf8(escaped)) << testing::PrintToString(quoted);
                if (isUtf8(quoted) && !hasControlCharacter(quoted) && quoted.find('\\') == std::string::npos &&
                    quoted.find("\xc2") == std::string::npos && quoted.find("\xe2\x80") == std::string::npos) {
                    ASSERT_EQ(escaped, quoted);
                }
            }
        }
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
