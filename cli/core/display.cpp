#include "core/display.h"

#include <algorithm>

#include "platform/text.h"

namespace trelvon {
namespace {

std::size_t characterCount(std::string_view utf8) {
    return std::ranges::count_if(utf8, [](unsigned char byte) { return (byte & 0xc0) != 0x80; });
}

}  // namespace

std::string alignedFields(std::string_view format, std::span<const std::string> fields) {
    std::string text;
    for (const std::string& field : fields) {
        const auto percent = format.find('%');
        const auto letter = format.find_first_of("sd", percent);
        if (letter == std::string_view::npos) {
            throw std::logic_error("a format has fewer places than fields");
        }
        const std::size_t width = parseInt(format.substr(percent + 1, letter - percent - 1)).value_or(0);
        text.append(format.substr(0, percent))
            .append(width - std::min(width, characterCount(field)), ' ')
            .append(field);
        format.remove_prefix(letter + 1);
    }
    return text.append(format);
}

std::string alignedRows(std::string_view format, const Rows& rows) {
    std::string text;
    for (const Row& row : rows) {
        text += alignedFields(format, row.texts());
    }
    return text;
}

std::string listing(const Listing& layout, const std::vector<std::vector<std::string>>& entries) {
    std::string text(entries.empty() ? layout.whenEmpty : layout.heading);
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (index > 0 && index % layout.perLine == 0) {
            text += '\n';
        }
        std::vector<std::string> fields{std::to_string(index + 1)};
        fields.insert(fields.end(), entries[index].begin(), entries[index].end());
        text += alignedFields(layout.entry, fields);
    }
    return text;
}

std::string listing(const Listing& layout, const Rows& entries) {
    std::vector<std::vector<std::string>> fields(entries.size());
    std::ranges::transform(entries, fields.begin(), &Row::texts);
    return listing(layout, fields);
}

std::string listing(const Listing& layout, const std::vector<std::string>& entries) {
    std::vector<std::vector<std::string>> fields(entries.size());
    std::ranges::transform(entries, fields.begin(), [](const std::string& entry) { return std::vector{entry}; });
    return listing(layout, fields);
}

std::string Shown::textOf(const Row& row, std::string_view column) const {
    if (!whenTrue.empty()) {
        return std::string(row.flag(column) ? whenTrue : whenFalse);
    }
    const std::string stored = row.text(column, whenNull);
    return rewrite != nullptr ? rewrite(stored) : stored;
}

std::string report(std::span<const Cell> cells, const Row& row) {
    std::string text;
    for (const Cell& cell : cells) {
        text += aligned(cell.format, cell.label, cell.shown.textOf(row, cell.column));
    }
    return text;
}

std::string report(std::span<const Cell> cells, const Rows& rows) {
    std::string text;
    for (const Row& row : rows) {
        text += report(cells, row);
    }
    return text;
}

std::string withoutLinesHolding(std::string_view text, std::initializer_list<std::string_view> pieces) {
    auto lines = splitKeepingEmpty(text, '\n');
    std::erase_if(lines, [&](const std::string& line) {
        return std::ranges::any_of(pieces, [&](std::string_view piece) { return contains(line, piece); });
    });
    return join(lines, "\n");
}

}  // namespace trelvon
