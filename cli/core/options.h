#pragma once

#include "core/keyed_table.h"
#include "core/words.h"
#include "platform/text.h"

// The rows of an option table: `update KEY OPTION VALUE` sets the option's column.
namespace trelvon {

// Makes the stored value from the typed one. A module adds its own kinds as plain functions.
using ValueKind = SqlValue (*)(std::string_view typed);

namespace as {

// As typed: for a column of any other type, the database converts it or refuses the statement.
SqlValue text(std::string_view typed);
// Throws std::invalid_argument unless it is a whole number of 32 bits.
SqlValue integer(std::string_view typed);
// True for `on`, and false for any other word.
SqlValue onOff(std::string_view typed);

}  // namespace as

// What the value `reset` stores. Where an option has this, that value needs to pass no check.
struct Reset {
    std::optional<std::string_view> stored;
};

inline constexpr Reset resetsToNull{};

constexpr Reset resetsTo(std::string_view stored) {
    return {stored};
}

// The same for a value that is stored by hand.
std::string_view emptyOnReset(std::string_view value);

// What a column that names a tenant stores for its code: its id, or the empty text for `reset`. Nothing when there is
// no such tenant.
std::optional<std::string> storedTenant(Sql& db, std::string_view code);

// In a refusal, {option} stands for the option's word as its table spells it, and {value} for the value as typed.
struct Check {
    bool (*accepts)(std::string_view typed);
    std::string_view refusal;
    enum Moment { beforeQueueing, onExecution } moment = beforeQueueing;
};

// The value is the key of a record of that table, which is looked up on execution.
struct Reference {
    KeyedTable table;
    std::string_view refusal;
};

// What a reply calls the option, where that is not its word.
struct Label {
    std::string_view text;
};

// The value is all the remaining words, trimmed.
struct RestOfLine {};
inline constexpr RestOfLine restOfLine;

class Option {
public:
    // The traits are any of the above, in any order. Without them, one word is stored as typed.
    template <typename... Traits>
    constexpr Option(std::string_view word, SqlText column, Traits... traits)
        : word(word), column(column), label(word) {
        (add(traits), ...);
    }

    std::string valueIn(const Words& words, std::size_t first = 4) const;

    std::optional<std::string> refusalBeforeQueueing(std::string_view value) const;
    std::optional<std::string> refusalOnExecution(Sql& db, std::string_view value) const;

    SqlValue stored(std::string_view value) const;
    // False when no row changed.
    bool store(Sql& db, const KeyedTable& table, const SqlValue& key, std::string_view value) const;

    std::string_view word;
    SqlText column;
    std::string_view label;

private:
    constexpr void add(ValueKind kind) { kind_ = kind; }
    constexpr void add(Reset reset) { reset_ = reset; }
    constexpr void add(Check check) { check_ = check; }
    constexpr void add(Reference reference) { reference_ = reference; }
    constexpr void add(Label name) { label = name.text; }
    constexpr void add(RestOfLine /*tag*/) { restOfLine_ = true; }

    bool resets(std::string_view value) const;
    std::optional<std::string> failedCheck(Check::Moment moment, std::string_view value) const;
    std::string filledIn(std::string_view refusal, std::string_view value) const;

    ValueKind kind_ = as::text;
    std::optional<Reset> reset_;
    std::optional<Check> check_;
    std::optional<Reference> reference_;
    bool restOfLine_ = false;
};

enum class Case { any, exact };

// The row of any table whose member `word` is the given one; null when there is none.
template <typename TableRow, std::size_t size>
const TableRow* findWord(const TableRow (&table)[size], std::string_view word, Case rule = Case::any) {
    for (const TableRow& row : table) {
        if (rule == Case::exact ? row.word == word : equalsIgnoreCase(row.word, word)) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace trelvon
