#include "platform/sql_text.h"

#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

namespace trelvon {

SqlText SqlText::compose(SqlText pattern, std::initializer_list<SqlText> pieces) {
    std::string text = pattern.c_str();
    std::size_t at = 0;
    for (const SqlText piece : pieces) {
        at = text.find("{}", at);
        if (at == std::string::npos) {
            throw std::logic_error("more pieces than places in: " + text);
        }
        const std::string_view replacement = piece.c_str();
        text.replace(at, 2, replacement);
        at += replacement.size();
    }

    // The program's literals combine in few ways, so each result is kept for good and a SqlText stays a pointer.
    static std::mutex mutex;
    static auto& known = *new std::set<std::string>;
    const std::scoped_lock lock(mutex);
    return {Composed{}, known.insert(std::move(text)).first->c_str()};
}

}  // namespace trelvon
