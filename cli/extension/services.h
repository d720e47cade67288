#pragma once

#include <optional>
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

// The number's codes that switching the service writes or removes, each with its target, as one text; caf's are all
// but the right to dial other extensions. Nothing when the number is gone.
std::optional<std::string> serviceCodes(Sql& db, std::string_view number, std::string_view service);

// The value that, given to the service, leaves its codes as the number holds them: `on` or `off`, or a target or
// `reset`. Nothing for caf, which has one value only.
std::optional<std::string> standingValue(Sql& db, std::string_view number, std::string_view service);

// Removes every service but the right to dial other extensions. False when there was none.
bool removeFacilities(Sql& db, std::string_view number);

// Leaves a new number the right to dial other extensions, and none of the services of an earlier holder.
void resetServices(Sql& db, std::string_view number);

}  // namespace trelvon
