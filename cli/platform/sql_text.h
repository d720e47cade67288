#pragma once

#include <initializer_list>

namespace trelvon {

// The text of a statement, or a piece of one such as a column name. It can only be made at compile time, or from
// other SqlTexts, so nothing that an operator typed can ever become SQL.
class SqlText {
public:
    consteval SqlText(const char* literal) : text_(literal) {}

    // Puts the pieces in the places of the pattern's "{}": compose("DELETE FROM {} WHERE id = $1", {table}).
    static SqlText compose(SqlText pattern, std::initializer_list<SqlText> pieces);

    constexpr const char* c_str() const { return text_; }
    constexpr bool empty() const { return *text_ == '\0'; }

private:
    struct Composed {};
    SqlText(Composed, const char* text) : text_(text) {}

    const char* text_;
};

}  // namespace trelvon
