#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trelvon {

std::string toLower(std::string_view text);
std::string toUpper(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool contains(std::string_view text, std::string_view piece);
bool containsIgnoreCase(std::string_view text, std::string_view piece);
bool hasControlCharacter(std::string_view text);
// Each control character but the tab as a C escape, so that the text stays on one line and steers no terminal that
// shows it: a C0 control or DEL as \n, \r or \x1b; a C1 control, the line separator and the paragraph separator as
// \u009b, \u2028. What is no UTF-8 is escaped the same way, so that the text is UTF-8: each byte that is no part of
// a character (one alone, of a cut or overlong sequence, a surrogate or a code point above U+10FFFF) as \xff. A
// backslash as \\, so that no two texts give one escaped text. All else as it is.
std::string escapeControlCharacters(std::string_view text);

// Without the blanks and control characters at both ends.
std::string trim(std::string_view text);
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// Cuts at every separator and drops the empty pieces at the end: "a,,b,," gives a, "", b and "," gives nothing.
// A text without the separator, even the empty one, is one piece.
std::vector<std::string> split(std::string_view text, char separator);
std::vector<std::string> splitKeepingEmpty(std::string_view text, char separator);
// Lines end at LF, CR or CR LF; the last needs no line end.
std::vector<std::string> splitLines(std::string_view text);
std::string join(std::span<const std::string> pieces, std::string_view separator);

// An optional sign and decimal digits, nothing else; nothing when the value does not fit.
std::optional<std::int32_t> parseInt(std::string_view text);
std::optional<std::int64_t> parseLong(std::string_view text);
// The same, but they throw std::invalid_argument.
std::int32_t toInt(std::string_view text);
std::int64_t toLong(std::string_view text);

}  // namespace trelvon
