#include "core/checks.h"

#include <algorithm>

#include "platform/text.h"

namespace trelvon {
namespace {

std::string_view withoutSign(std::string_view text) {
    return text.starts_with('+') || text.starts_with('-') ? text.substr(1) : text;
}

// Digits with at most one point among them.
bool isMantissa(std::string_view text, std::string_view digits) {
    return std::ranges::count(text, '.') <= 1 && consistsOf(replaceAll(text, ".", ""), digits);
}

bool isExponent(std::string_view text) {
    return consistsOf(withoutSign(text), decimalDigits);
}

}  // namespace

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> choices) {
    return std::ranges::any_of(choices, [&](std::string_view choice) { return equalsIgnoreCase(text, choice); });
}

bool isAll(std::string_view text) {
    return equalsIgnoreCase(text, "all");
}

bool isReset(std::string_view text) {
    return equalsIgnoreCase(text, "reset");
}

bool isOn(std::string_view text) {
    return equalsIgnoreCase(text, "on");
}

bool isOnOrOff(std::string_view text) {
    return isOneOf(text, {"on", "off"});
}

bool isNumeric(std::string_view text) {
    return parseLong(text).has_value();
}

bool isDouble(std::string_view text) {
    const std::string trimmed = trim(text);
    const std::string_view magnitude = withoutSign(trimmed);
    if (magnitude == "NaN" || magnitude == "Infinity") {
        return true;
    }
    std::string literal = toLower(magnitude);
    if (literal.ends_with('f') || literal.ends_with('d')) {
        literal.pop_back();
    }
    if (literal.starts_with("0x")) {
        const auto halves = splitKeepingEmpty(literal.substr(2), 'p');
        return halves.size() == 2 && isMantissa(halves[0], "0123456789abcdef") && isExponent(halves[1]);
    }
    const auto halves = splitKeepingEmpty(literal, 'e');
    return isMantissa(halves[0], decimalDigits) &&
           (halves.size() == 1 || (halves.size() == 2 && isExponent(halves[1])));
}

bool isValidIP(std::string_view text) {
    const auto groups = splitKeepingEmpty(text, '.');
    return groups.size() == 4 && std::ranges::all_of(groups, [](std::string_view group) {
               return group.size() <= 3 && consistsOf(group, decimalDigits) && toInt(group) <= 255;
           });
}

bool isStripPattern(std::string_view text) {
    return consistsOf(text, "+-0123456789");
}

bool canBeDialled(std::string_view number) {
    return !number.empty() && std::ranges::all_of(number, [](unsigned char c) { return c > ' ' && c < 0x7f; });
}

bool consistsOf(std::string_view text, std::string_view characters) {
    return !text.empty() && text.find_first_not_of(characters) == std::string_view::npos;
}

}  // namespace trelvon
