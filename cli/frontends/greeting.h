#pragma once

#include <string>
#include <string_view>

namespace trelvon {

inline constexpr std::string_view cmdPrompt = "[ODRA-KMPT]# ";

// What a TCP client is sent first: the installation's logo as it is now, or else the built-in banner, and the prompt.
std::string greeting();

}  // namespace trelvon
