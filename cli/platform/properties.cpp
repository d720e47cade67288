#include "platform/properties.h"

#include "platform/files.h"
#include "platform/text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace trelvon {
namespace {

constexpr std::string_view blanks = " \t\f";
constexpr std::string_view keyEnds = " \t\f=:";

std::string_view skipBlanks(std::string_view text) {
    return text.substr(std::min(text.find_first_not_of(blanks), text.size()));
}

bool endsInOddBackslashes(std::string_view line) {
    const std::size_t others = line.find_last_not_of('\\') + 1;
    return (line.size() - others) % 2 == 1;
}

// Without comments and blank lines, and with continued lines joined.
std::vector<std::string> logicalLines(std::string_view text) {
    std::vector<std::string> lines;
    bool continued = false;
    for (const std::string& physical : splitLines(text)) {
        std::string_view line = skipBlanks(physical);
        if (!continued) {
            if (line.empty() || line[0] == '#' || line[0] == '!') {
                continue;
            }
            lines.emplace_back();
        }
        continued = endsInOddBackslashes(line);
        line.remove_suffix(continued ? 1 : 0);
        lines.back() += line;
    }
    return lines;
}

void appendUtf8(std::string& text, char32_t code) {
    constexpr unsigned leadBits[] = {0x00, 0xC0, 0xE0, 0xF0};
    int following = (code >= 0x80) + (code >= 0x800) + (code >= 0x10000);
    text += static_cast<char>(leadBits[following] | code >> 6 * following);
    while (following-- > 0) {
        text += static_cast<char>(0x80 | (code >> 6 * following & 0x3F));
    }
}

std::string toUtf8(std::u16string_view units) {
    const auto isHigh = [](char32_t unit) { return unit >= 0xD800 && unit < 0xDC00; };
    const auto isLow = [](char32_t unit) { return unit >= 0xDC00 && unit < 0xE000; };
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t code = units[i];
        if (isHigh(code) && i + 1 < units.size() && isLow(units[i + 1])) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        }
        appendUtf8(text, isHigh(code) || isLow(code) ? U'?' : code);
    }
    return text;
}

char16_t hexadecimalUnit(std::string_view digits) {
    std::uint16_t unit = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), unit, 16).ptr - digits.data() != 4) {
        throw std::runtime_error("Malformed \\uxxxx encoding.");
    }
    return unit;
}

char16_t escapedUnit(unsigned char letter) {
    const std::size_t control = std::string_view("tnrf").find(static_cast<char>(letter));
    return control == std::string_view::npos ? letter : u"\t\n\r\f"[control];
}

std::string decode(std::string_view text) {
    std::u16string units;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            units += static_cast<unsigned char>(text[i]);
        } else if (text[++i] == 'u') {
            units += hexadecimalUnit(text.substr(i + 1, 4));
            i += 4;
        } else {
            units += escapedUnit(text[i]);
        }
    }
    return toUtf8(units);
}

std::string_view keyOf(std::string_view line) {
    std::size_t end = 0;
    while (end < line.size() && keyEnds.find(line[end]) == std::string_view::npos) {
        end += line[end] == '\\' ? 2 : 1;
    }
    return line.substr(0, end);
}

}  // namespace

Properties Properties::load(const std::string& path) {
    return parse(readFile(path));
}

Properties Properties::parse(std::string_view text) {
    Properties properties;
    for (const std::string_view line : logicalLines(text)) {
        const std::string_view key = keyOf(line);
        std::string_view value = skipBlanks(line.substr(key.size()));
        if (value.starts_with('=') || value.starts_with(':')) {
            value = skipBlanks(value.substr(1));
        }
        properties.entries_[decode(key)] = decode(value);
    }
    return properties;
}

std::optional<std::string> Properties::find(std::string_view key) const {
    const auto entry = entries_.find(key);
    return entry == entries_.end() ? std::nullopt : std::optional(entry->second);
}

std::string Properties::get(std::string_view key, std::string_view fallback) const {
    return find(key).value_or(std::string(fallback));
}

}  // namespace trelvon
