#pragma once

#include <string>
#include <string_view>

#include "platform/sql.h"

namespace trelvon {

// Switches one service of a number and answers the reply for it; a failure is logged and answered "failed :".
// The value is `on` or `off` for std, isd, local, intercom, dnd, unma and vm; a target or `reset` for cfa, cfb, cfna,
// their e and i forms, and fm; and anything for caf.
std::string updateServices(Sql& db, std::string_view number, std::string_view service, std::string_view value);

// Leaves a new number the right to dial other extensions, and none of the services of an earlier holder.
void resetServices(Sql& db, std::string_view number);

}  // namespace trelvon
