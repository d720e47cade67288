#pragma once

#include "core/display.h"

namespace trelvon {

// The two-column listing of `code` and `actioncode`.
inline std::string codeList(std::string_view firstHeading, std::string_view secondHeading, std::string_view rule,
                            const Rows& rows) {
    if (rows.empty()) {
        return "code list is empty";
    }
    constexpr char format[] = "%10s | %s\n";
    return aligned(format, firstHeading, secondHeading).append(rule) + alignedRows(format, rows);
}

}  // namespace trelvon
