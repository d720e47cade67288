#pragma once

#include <string_view>

#include "core/dispatch.h"

namespace trelvon {

// Runs one command and prints its reply.
int runOneShot(const DispatchTable& objectWords, std::string_view line);

}  // namespace trelvon
