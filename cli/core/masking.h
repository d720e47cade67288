#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trelvon {

// The words of a command line that are secret; none for most lines.
std::vector<std::string> secretsOf(std::string_view line);

// The line as it may be logged or sent in an alert: itself when it holds no secret, and otherwise every word with a
// blank in front and "****" for each secret one.
std::string pwd_hide(std::string_view line);

// The words of the line, with "****" for each secret one.
std::vector<std::string> maskedWords(std::string_view line);

}  // namespace trelvon
