#include "core/keyed_table.h"

namespace trelvon {
namespace {

SqlText selection(const KeyedTable& table, SqlText columns) {
    return SqlText::compose("SELECT {} FROM {} WHERE {} = $1 AND ({})",
                            {columns, table.name, table.keyColumn, table.condition});
}

}  // namespace

bool KeyedTable::has(Sql& db, const SqlValue& key) const {
    return db.exists(selection(*this, "1"), key);
}

std::optional<std::string> KeyedTable::get(Sql& db, const SqlValue& key, SqlText column) const {
    return db.value(selection(*this, column), key);
}

Rows KeyedTable::rows(Sql& db, const SqlValue& key) const {
    return db.query(selection(*this, "*"), key);
}

std::vector<std::string> KeyedTable::keys(Sql& db) const {
    return db.column(SqlText::compose("SELECT {} FROM {} WHERE {}", {keyColumn, name, condition}));
}

bool KeyedTable::set(Sql& db, const SqlValue& key, SqlText column, const SqlValue& value) const {
    const auto statement =
        SqlText::compose("UPDATE {} SET {} = $1 WHERE {} = $2 AND ({})", {name, column, keyColumn, condition});
    return db.execute(statement, value, key) > 0;
}

bool KeyedTable::remove(Sql& db, const SqlValue& key) const {
    return db.execute(SqlText::compose("DELETE FROM {} WHERE {} = $1 AND ({})", {name, keyColumn, condition}), key) > 0;
}

}  // namespace trelvon
