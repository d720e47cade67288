#pragma once

#include <chrono>
#include <string_view>

#include "platform/sql.h"

namespace trelvon {

// False while a holiday window of the number is open, or its office hours are not; otherwise true. A failure is
// logged, with the prefix in front, and decides nothing.
bool checkDateTimeVerification(Sql& db, std::string_view number,
                               std::chrono::system_clock::time_point now = std::chrono::system_clock::now(),
                               std::string_view logPrefix = "");

}  // namespace trelvon
