#pragma once

#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database.h"

// The three ways in which a `read` lays out its reply: aligned fields, a numbered listing, a report of cells.
namespace trelvon {

std::string alignedFields(std::string_view format, std::span<const std::string> fields);

inline std::string fieldText(std::string_view text) {
    return std::string(text);
}

std::string fieldText(std::integral auto number) {
    return std::to_string(number);
}

// Puts texts and whole numbers in the places of "%s" and "%d". With a width, as in "%10s", a field is right-aligned
// in that many characters and never cut.
template <typename... Fields>
std::string aligned(std::string_view format, const Fields&... fields) {
    return alignedFields(format, std::vector<std::string>{fieldText(fields)...});
}

// The format filled with the cells of each row in turn.
std::string alignedRows(std::string_view format, const Rows& rows);

struct Listing {
    // The format of an entry: its running number, then its fields.
    std::string_view entry;
    // A line feed goes between the lines, and none behind the last.
    std::size_t perLine = 4;
    std::string_view heading;
    // The whole text, without the heading, when there is no entry.
    std::string_view whenEmpty;
};

// An entry's fields are the row's cells in their order, the one text, or the texts given.
std::string listing(const Listing& layout, const Rows& entries);
std::string listing(const Listing& layout, const std::vector<std::string>& entries);
std::string listing(const Listing& layout, const std::vector<std::vector<std::string>>& entries);

// How a report shows a column. By default: as it is stored, and null as the empty text.
struct Shown {
    std::string_view whenNull;
    // Both given for a flag, whose null is false.
    std::string_view whenTrue;
    std::string_view whenFalse;
    // For anything else.
    std::string (*rewrite)(std::string_view stored) = nullptr;

    std::string textOf(const Row& row, std::string_view column) const;
};

namespace shown {

constexpr Shown orElse(std::string_view whenNull) {
    return {.whenNull = whenNull};
}

constexpr Shown flag(std::string_view whenTrue, std::string_view whenFalse) {
    return {.whenTrue = whenTrue, .whenFalse = whenFalse};
}

constexpr Shown through(std::string (*rewrite)(std::string_view stored)) {
    return {.rewrite = rewrite};
}

inline constexpr Shown number = orElse("0");
inline constexpr Shown onOrOff = flag("On", "Off");
inline constexpr Shown capitalOnOrOff = flag("ON", "OFF");
inline constexpr Shown smallOnOrOff = flag("on", "off");
inline constexpr Shown trueOrFalse = flag("TRUE", "FALSE");

}  // namespace shown

struct Cell {
    // The format of the label and the value, with the separator that follows them.
    std::string_view format;
    std::string_view label;
    std::string_view column;
    Shown shown;
};

// The cells of one row, or of each row in turn.
std::string report(std::span<const Cell> cells, const Row& row);
std::string report(std::span<const Cell> cells, const Rows& rows);

// For a second usage text that is the first less some of its lines.
std::string withoutLinesHolding(std::string_view text, std::initializer_list<std::string_view> pieces);

}  // namespace trelvon
