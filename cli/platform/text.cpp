#include "platform/text.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace trelvon {
namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

struct Character {
    char32_t code;
    std::size_t length;
};

// The character that a well-formed UTF-8 sequence at the start of the text encodes (RFC 3629): none for a byte that
// begins no such sequence, such as a lone continuation byte, an overlong form or a surrogate.
std::optional<Character> leadingCharacter(std::string_view text) {
    const unsigned char lead = text.front();
    const std::size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                               : lead >= 0xe0 && lead <= 0xef ? 3
                               : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                              : 0;
    if (length == 0 || text.size() < length) {
        return std::nullopt;
    }
    char32_t code = lead & (0x7f >> length);
    for (std::size_t at = 1; at < length; ++at) {
        const unsigned char next = text[at];
        if ((next & 0xc0) != 0x80) {
            return std::nullopt;
        }
        code = (code << 6) | (next & 0x3f);
    }
    constexpr char32_t shortestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < shortestOfLength[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) {
        return std::nullopt;
    }
    return Character{code, length};
}

// The C1 controls, and the line and paragraph separators, which end a line for some readers.
bool isControlBeyondAscii(char32_t code) {
    return (code >= 0x80 && code <= 0x9f) || code == 0x2028 || code == 0x2029;
}

template <typename Integer>
std::optional<Integer> parse(std::string_view text) {
    if (text.starts_with('+') && !text.starts_with("+-")) {
        text.remove_prefix(1);
    }
    Integer value{};
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    return error == std::errc{} && end == last ? std::optional(value) : std::nullopt;
}

template <typename Integer>
Integer parseOrThrow(std::string_view text) {
    if (const auto value = parse<Integer>(text)) {
        return *value;
    }
    throw std::invalid_argument("For input string: \"" + std::string(text) + '"');
}

}  // namespace

std::string toLower(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(), lower);
    return result;
}

std::string toUpper(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(), upper);
    return result;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, lower, lower);
}

bool contains(std::string_view text, std::string_view piece) {
    return text.find(piece) != std::string_view::npos;
}

bool containsIgnoreCase(std::string_view text, std::string_view piece) {
    return contains(toLower(text), toLower(piece));
}

bool hasControlCharacter(std::string_view text) {
    return std::ranges::any_of(text, [](unsigned char c) { return c < ' ' || c == 0x7f; });
}

std::string escapeControlCharacters(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    while (!text.empty()) {
        const unsigned char c = text.front();
        if (c < 0x80) {
            if (c == '\\') {
                // Or a typed backslash and n would read as the line feed that is escaped so.
                escaped += "\\\\";
            } else if ((c >= ' ' && c != 0x7f) || c == '\t') {
                escaped += static_cast<char>(c);
            } else if (c == '\n') {
                escaped += "\\n";
            } else if (c == '\r') {
                escaped += "\\r";
            } else {
                escaped += fmt::format("\\x{:02x}", c);
            }
            text.remove_prefix(1);
        } else if (const auto character = leadingCharacter(text)) {
            if (isControlBeyondAscii(character->code)) {
                escaped += fmt::format("\\u{:04x}", static_cast<std::uint32_t>(character->code));
            } else {
                escaped.append(text.substr(0, character->length));
            }
            text.remove_prefix(character->length);
        } else {
            // A byte that is no part of a character: a terminal that reads bytes takes one of 0x80 to 0x9F as a C1
            // control, and a reader of UTF-8 may refuse the line, or the file, for any of them.
            escaped += fmt::format("\\x{:02x}", c);
            text.remove_prefix(1);
        }
    }
    return escaped;
}

std::string trim(std::string_view text) {
    while (!text.empty() && isBlankOrControl(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlankOrControl(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    for (auto at = text.find(from); !from.empty() && at != std::string_view::npos; at = text.find(from)) {
        result.append(text.substr(0, at)).append(to);
        text.remove_prefix(at + from.size());
    }
    return result.append(text);
}

std::vector<std::string> splitKeepingEmpty(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    for (auto at = text.find(separator); at != std::string_view::npos; at = text.find(separator)) {
        pieces.emplace_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    pieces.emplace_back(text);
    return pieces;
}

std::vector<std::string> split(std::string_view text, char separator) {
    auto pieces = splitKeepingEmpty(text, separator);
    while (!text.empty() && !pieces.empty() && pieces.back().empty()) {
        pieces.pop_back();
    }
    return pieces;
}

std::vector<std::string> splitLines(std::string_view text) {
    auto lines = splitKeepingEmpty(replaceAll(replaceAll(text, "\r\n", "\n"), "\r", "\n"), '\n');
    if (lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

std::string join(std::span<const std::string> pieces, std::string_view separator) {
    std::string result;
    for (const auto& piece : pieces) {
        result.append(&piece == pieces.data() ? "" : separator).append(piece);
    }
    return result;
}

std::optional<std::int32_t> parseInt(std::string_view text) {
    return parse<std::int32_t>(text);
}

std::optional<std::int64_t> parseLong(std::string_view text) {
    return parse<std::int64_t>(text);
}

std::int32_t toInt(std::string_view text) {
    return parseOrThrow<std::int32_t>(text);
}

std::int64_t toLong(std::string_view text) {
    return parseOrThrow<std::int64_t>(text);
}

}  // namespace trelvon
