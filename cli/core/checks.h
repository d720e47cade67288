#pragma once

#include <initializer_list>
#include <string_view>

// Tests of an operand. Fixed words are recognised in any case.
namespace trelvon {

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> choices);
bool isAll(std::string_view text);
bool isReset(std::string_view text);
bool isOn(std::string_view text);
bool isOnOrOff(std::string_view text);

// A whole number that fits 64 bits, with an optional sign.
bool isNumeric(std::string_view text);
// A decimal or hexadecimal floating-point literal with an optional f or d behind it, NaN or Infinity.
bool isDouble(std::string_view text);
// A dotted-quad IPv4 address; leading zeros are allowed.
bool isValidIP(std::string_view text);
// What a gateway strips from a number: one or more of "+", "-" and the digits.
bool isStripPattern(std::string_view text);
// A number that a phone can dial: one or more visible ASCII characters, as the digits and the "*", "#" and "+" that a
// number may be typed with. A blank, a control character and every character beyond ASCII, such as a fullwidth, an
// Arabic-Indic or a superscript digit, are none of them.
bool canBeDialled(std::string_view number);

// True when the text is not empty and has no other characters than these.
bool consistsOf(std::string_view text, std::string_view characters);
inline constexpr std::string_view decimalDigits = "0123456789";

}  // namespace trelvon
