#pragma once

#include <string>
#include <string_view>

#include "platform/sql.h"

namespace trelvon {

// Switches one service of a number and answers the reply for it; a failure is logged and answered "failed :".
// The value is `on` or `off` for std, isd, local, intercom, dnd, unma and vm; a target or `reset` for cfa, cfb, cfna,
// their e and i forms, and fm; and anything for caf. What a remote unit printed leads the usual reply.
std::string updateServices(Sql& db, std::string_view number, std::string_view service, std::string_view value,
                           std::string_view unitOutput = "");
std::string serviceFailedReply(std::string_view number, std::string_view service, std::string_view value);

// Removes every service but the right to dial other extensions. False when there was none.
bool removeFacilities(Sql& db, std::string_view number);

// Leaves a new number the right to dial other extensions, and none of the services of an earlier holder.
void resetServices(Sql& db, std::string_view number);

}  // namespace trelvon
