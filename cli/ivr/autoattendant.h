#pragma once

#include "core/tables.h"

// What the files about auto attendants share.
namespace trelvon::attendant {

inline constexpr KeyedTable settings = tables::attendantSettings;

inline constexpr char badRange[] = "error-autoattendant number range should be numbric";

// A key of the menu, and its columns in the settings row.
struct Key {
    std::string_view word;
    SqlText day;
    SqlText night;
    SqlText description = "";
};

inline constexpr Key keys[] = {
    {"0", "onzero", "onzero_night", "onzero_desc"},    {"1", "onone", "onone_night", "onone_desc"},
    {"2", "ontwo", "ontwo_night", "ontwo_desc"},       {"3", "onthree", "onthree_night", "onthree_desc"},
    {"4", "onfour", "onfour_night", "onfour_desc"},    {"5", "onfive", "onfive_night", "onfive_desc"},
    {"6", "onsix", "onsix_night", "onsix_desc"},       {"7", "onseven", "onseven_night", "onseven_desc"},
    {"8", "oneight", "oneight_night", "oneight_desc"}, {"9", "onnine", "onnine_night", "onnine_desc"},
    {"operator", "operator", "operator_night"},
};

}  // namespace trelvon::attendant
