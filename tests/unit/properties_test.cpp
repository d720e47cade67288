#include "platform/properties.h"

#include "support.h"

namespace trelvon {
namespace {

TEST(Properties, ReadsTheFormat) {
    const std::pair<const char*, Properties::Entries> cases[] = {
        {"a=1\nb : 2\r\n \tc 3\rd\ne=", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", ""}, {"e", ""}}},
        {"a = = true # no comment ", {{"a", "= true # no comment "}}},
        {"url=jdbc:postgresql://h:1/x", {{"url", "jdbc:postgresql://h:1/x"}}},
        {"# a=1\n  ! b=2\n\n#\\\nc=3", {{"c", "3"}}},
        {"a=1\nA=2\na=3", {{"a", "3"}, {"A", "2"}}},
        {"a=1\\\r\n   #2\\\n\nb=3\\", {{"a", "1#2"}, {"b", "3"}}},
        {"a=1\\\\\nb=2", {{"a", "1\\"}, {"b", "2"}}},
        {R"(a\ b\=c\:=\ \t\n\r\f\q)", {{"a b=c:", " \t\n\r\fq"}}},
        {"\xe9=\\u20aC\\ud83d\\ude00\\ud83d", {{"é", "€😀?"}}},
    };
    for (const auto& [text, entries] : cases) {
        EXPECT_EQ(Properties::parse(text).entries(), entries) << text;
    }
}

TEST(Properties, AnEmptyValueIsNotAMissingOne) {
    const Properties properties = Properties::parse("servercode=");
    EXPECT_EQ(properties.get("servercode", "s1"), "");
    EXPECT_EQ(properties.get("other", "s1"), "s1");
    EXPECT_EQ(properties.find("other"), std::nullopt);
}

TEST(Properties, RefusesABrokenEscape) {
    for (const char* text : {"a=\\u", "a=\\u12", "a=\\u12g4", "a=\\u-123"}) {
        EXPECT_THAT([&] { Properties::parse(text); }, failsWith("Malformed")) << text;
    }
}

}  // namespace
}  // namespace trelvon
