#include "core/outside_numbers.h"

#include "core/display.h"

namespace trelvon {

std::string outsideNumberListing(Sql& db, SqlText column) {
    const Rows rows =
        db.query(SqlText::compose("SELECT DISTINCT {} FROM pbx.didmapping WHERE {} <> ''", {column, column}));
    return rows.empty() ? "" : listing({.entry = "%5d-%10s\t"}, rows) + '\n';
}

std::string outsideNumberHolders(Sql& db, SqlText column, std::string_view outsideNumber) {
    if (outsideNumber.empty()) {
        return "";
    }
    const auto statement =
        SqlText::compose("SELECT {}, ext_number FROM pbx.didmapping WHERE {} = $1", {column, column});
    return alignedRows("%7s\t | %7s\n", db.query(statement, outsideNumber));
}

}  // namespace trelvon
