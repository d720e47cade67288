#pragma once

#include <string_view>

namespace trelvon::ConsoleColors {

inline constexpr std::string_view RESET = "\033[0m";
inline constexpr std::string_view GREEN = "\033[0;32m";
inline constexpr std::string_view GREEN_BOLD = "\033[1;32m";
inline constexpr std::string_view CYAN = "\033[0;36m";

}  // namespace trelvon::ConsoleColors
