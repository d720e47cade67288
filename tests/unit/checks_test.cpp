#include "core/checks.h"

#include <gmock/gmock.h>

namespace trelvon {
namespace {

using Texts = std::initializer_list<std::string_view>;

void expectVerdicts(bool (*check)(std::string_view), Texts accepted, Texts refused) {
    for (const std::string_view text : accepted) {
        EXPECT_TRUE(check(text)) << text;
    }
    for (const std::string_view text : refused) {
        EXPECT_FALSE(check(text)) << text;
    }
}

TEST(Checks, WholeNumbers) {
    expectVerdicts(isNumeric, {"+5", "-0", "007", "9223372036854775807", "-9223372036854775808"},
                   {"", "+", "+-5", "9223372036854775808", " 1", "1 ", "1.0", "0x10"});
}

TEST(Checks, FloatingPointNumbers) {
    expectVerdicts(isDouble, {"2", " 2.5 ", "1e3", "1E-3", "-.5", "5.", "2f", "2.5D", "NaN", "-Infinity", "0x1.8p1"},
                   {"", ".", "1,5", "abc", "f", "1e", "e3", "1.2.3", "1e2.5", "--1", "nan", "inf", "0x1f", "1 2"});
}

TEST(Checks, Addresses) {
    expectVerdicts(
        isValidIP, {"0.0.0.0", "255.255.255.255", "010.001.000.099"},
        {"", "256.1.1.1", "1.2.3", "1.2.3.4.", "1.2.3.4.5", " 1.2.3.4", "1.2.3.04a", "1.2.3.0004", "1.2.3.+4"});
}

}  // namespace
}  // namespace trelvon
