#pragma once

#include <string_view>

#include "platform/sql.h"

namespace trelvon {

// Writes a number's directory file whole from its row, which holds all columns of pbx.extensions. The caller knows
// whether the kind has a file. Throws, and leaves the file as it was, when the stored password does not decipher and
// when the file cannot be written.
void writeFileFromRow(const Row& row, std::string_view domain);

}  // namespace trelvon
