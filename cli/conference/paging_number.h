#pragma once

#include <span>
#include <string_view>

#include "core/display.h"
#include "core/options.h"

namespace trelvon {

// All that tells one kind of PagingNumber from the other.
struct PagingKind {
    std::string_view word;
    std::string_view extensionType;
    KeyedTable table;

    // An option's label is what the success reply calls the kind.
    const Option* (*findOption)(std::string_view word);
    std::string_view updateUsage;
    std::string_view lastLineForTooFewWords;
    std::string_view lastLineForUnknownOption;

    // What stands between a number and its list in the display.
    std::span<const Cell> cells;

    // How the replies spell the kind.
    std::string_view title;
    std::string_view titleWhenCreated;
    std::string_view titleWhenNotUpdated;
    std::string_view titleWhenMissing;

    // How the log names the work of each verb.
    std::string_view creator;
    std::string_view reader;
    std::string_view updater;
    std::string_view deleter;
};

}  // namespace trelvon
