#pragma once

#include <string>
#include <string_view>

namespace trelvon::hexCodec {

// One byte for each pair: two hexadecimal digits, or a sign and one. An odd last character does not count.
// Throws std::invalid_argument for any other pair.
std::string decode(std::string_view text);

}  // namespace trelvon::hexCodec
