#include "core/words.h"

#include <gmock/gmock.h>

namespace trelvon {
namespace {

using Texts = std::vector<std::string>;

Texts all(const Words& words) {
    return {words.begin(), words.end()};
}

TEST(Words, EveryBlankSplits) {
    const std::pair<const char*, Texts> cases[] = {
        {"a  b", {"a", "", "b"}}, {" a", {"", "a"}}, {"a b  ", {"a", "b"}}, {"a\tb", {"a\tb"}}, {"  ", {}},
    };
    for (const auto& [line, words] : cases) {
        EXPECT_EQ(all(Words::splitAtBlanks(line)), words) << line;
    }
}

TEST(Words, QuotesEncloseOperandsWithBlanks) {
    const std::pair<const char*, Texts> cases[] = {
        {R"(ocdir create "Sales desk" "Main hall")", {"ocdir create ", "Sales desk", "Main hall", ""}},
        {R"(ocdir create "a""b")", {"ocdir create ", "a", "b", ""}},
        {R"(ocdir create "a" "" "b")", {"ocdir create ", "a", "b", ""}},
        {"ocdir create a", {"ocdir create a"}},
    };
    for (const auto& [line, words] : cases) {
        EXPECT_EQ(all(Words::splitAtQuotes(line)), words) << line;
    }
}

TEST(Words, AMissingWordIsNeverReadOutOfBounds) {
    const Words words = Words::splitAtBlanks("api UPDATE a  b");
    EXPECT_THROW(words[5], std::out_of_range);
    EXPECT_FALSE(words.is(5, ""));
    EXPECT_TRUE(words.is(1, "update"));
    EXPECT_EQ(words.restWithBlank(2), "a  b ");
    EXPECT_EQ(words.rest(3), "b");
    EXPECT_EQ(words.rest(9), "");
}

}  // namespace
}  // namespace trelvon
