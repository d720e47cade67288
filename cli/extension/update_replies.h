#pragma once

#include <fmt/core.h>

#include "extension/update.h"

// Replies that several families of options give.
namespace trelvon {

inline constexpr char noRowChanged[] = "error-at extension update\n";

inline std::string noSuchExtension(std::string_view number) {
    return fmt::format("extension= {} does not exists\n", number);
}

inline std::string noSuchExtensionMisspelt(std::string_view number) {
    return fmt::format("extension= {} does not exsits\n", number);
}

inline std::string optionUpdated(std::string_view option, std::string_view value) {
    return fmt::format("{}= {} updated successfully\n", option, value);
}

// Unless the line is accepted, the usage text of its option with this form of the value.
inline Refusal usageUnless(bool accepted, const Words& words, std::string_view form) {
    if (accepted) {
        return std::nullopt;
    }
    return fmt::format("error-extension command use: extension update 'ext-number' {} {}", toLower(words[3]), form);
}

inline Refusal needsOnOrOff(const Words& words) {
    return usageUnless(words.isOneOf(4, {"on", "off"}), words, "'on/off'");
}

}  // namespace trelvon
