#pragma once

#include <string_view>

namespace trelvon {

enum class ExecutionState : char { queued = 'N', awaitingApproval = 'P', executed = 'Y' };

// Enters a command line, enciphered, in pbx.t_trelvoncommandslog. False, and logged, when no row was stored.
bool cmdplacer(std::string_view line, ExecutionState state, std::string_view remarks = "");

}  // namespace trelvon
