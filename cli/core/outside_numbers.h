#pragma once

#include "platform/sql.h"

// The displays of `did` and `dod`, without their headings. The column of pbx.didmapping is did_number or dod_number.
namespace trelvon {

// Each outside number in use, once.
std::string outsideNumberListing(Sql& db, SqlText column);

// A line for each number that has this outside number. None has the empty text, which a reset leaves.
std::string outsideNumberHolders(Sql& db, SqlText column, std::string_view outsideNumber);

}  // namespace trelvon
