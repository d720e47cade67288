#pragma once

#include "platform/sql.h"

namespace trelvon {

// A table whose records an operator names by one column, and the statements that every such table needs.
// It counts on no unique index: where a key stands twice, all its rows are changed and the last one is read.
struct KeyedTable {
    SqlText name;
    SqlText keyColumn;
    // For a table that holds records of several kinds: "extension_type = 'conference'".
    SqlText condition = "true";
    // How the statements read a typed key ($1) where they compare it with the key column: "$1::integer" for an integer
    // column, in which `71` and `071` name one record. What a check's lock (CheckLock) is keyed by.
    SqlText keyAsRead = "$1";

    bool has(Sql& db, const SqlValue& key) const;
    // Nothing when there is no such record.
    std::optional<std::string> get(Sql& db, const SqlValue& key, SqlText column) const;
    // With all their columns.
    Rows rows(Sql& db, const SqlValue& key) const;
    // In the order that the database returns them.
    std::vector<std::string> keys(Sql& db) const;

    // Both are false when they changed no row.
    bool set(Sql& db, const SqlValue& key, SqlText column, const SqlValue& value) const;
    bool remove(Sql& db, const SqlValue& key) const;
};

}  // namespace trelvon
