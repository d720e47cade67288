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

// The digits of other scripts look like ours and are none of them: fullwidth, Arabic-Indic, superscript, mixed.
const Texts otherDigits = {"８８０１", "8٨02", "¹⁰⁰³", "100４", "1٠"};

TEST(Checks, OnlyAsciiDigitsAreDigits) {
    expectVerdicts(isNumeric, {}, otherDigits);
    expectVerdicts(isStripPattern, {}, otherDigits);
}

TEST(Checks, DialableNumbers) {
    expectVerdicts(canBeDialled, {"1001", "0100", "*71001", "#12", "+4930", "1000-", "../x", "sip.trunk_1"},
                   otherDigits);
    expectVerdicts(canBeDialled, {}, {"", "10 01", "10\t01", "1001\n", "\x1b[2J", "10\x7f", "10\xc2\x9b", "\xff"});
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
