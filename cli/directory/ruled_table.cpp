#include "directory/ruled_table.h"

#include "core/kit.h"

namespace trelvon {
namespace {

std::string rule() {
    return '\n' + std::string(92, '-') + '\n';
}

}  // namespace

std::string RuledTable::heading() const {
    return fmt::format("{} Details: \n\n{}{}", subject, titles, rule());
}

std::string RuledTable::of(const Rows& rows, std::string_view wanted) const {
    if (rows.empty()) {
        return isAll(wanted) ? fmt::format("{}: No record found\n", subject)
                             : fmt::format("{}: No record found for number: {}\n", subject, wanted);
    }
    return heading() + listing({.entry = entry, .perLine = 1}, rows) + rule() + '\n';
}

}  // namespace trelvon
