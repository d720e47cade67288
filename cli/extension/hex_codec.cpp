#include "extension/hex_codec.h"

#include <charconv>
#include <stdexcept>

namespace trelvon::hexCodec {

std::string decode(std::string_view text) {
    std::string bytes;
    for (; text.size() >= 2; text.remove_prefix(2)) {
        const bool hasSign = text[0] == '+' || text[0] == '-';
        const char* end = text.data() + 2;
        unsigned value = 0;
        if (std::from_chars(text.data() + (hasSign ? 1 : 0), end, value, 16).ptr != end) {
            // The text is a key, so the message does not repeat it.
            throw std::invalid_argument("the text is not hexadecimal");
        }
        bytes += static_cast<char>(text[0] == '-' ? -value : value);
    }
    return bytes;
}

}  // namespace trelvon::hexCodec
