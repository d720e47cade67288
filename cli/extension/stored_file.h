#pragma once

#include <string>
#include <string_view>

#include "platform/sql.h"

namespace trelvon {

// Writes a number's directory file whole from its row, which holds all columns of pbx.extensions. The caller knows
// whether the kind has a file. Throws, and leaves the file as it was, when the stored password does not decipher and
// when the file cannot be written.
void writeFileFromRow(const Row& row, std::string_view domain);

// The mailbox's password that a number's vm_password stands for: a new number's is the number in both, and `pwd vm`
// stores the number before the password.
std::string mailboxPasswordOf(std::string_view number, std::string_view stored);

}  // namespace trelvon
