#pragma once

#include <string>
#include <string_view>

#include "platform/database.h"

namespace trelvon {

// The display of channels and of the channel matrix: numbered rows between two rules.
struct RuledTable {
    std::string_view subject;
    std::string titles;
    // The format of a row: its running number, then its cells.
    std::string_view entry;

    // All that stands above the first row.
    std::string heading() const;
    // `wanted` is the word that selected the rows.
    std::string of(const Rows& rows, std::string_view wanted) const;
};

}  // namespace trelvon
