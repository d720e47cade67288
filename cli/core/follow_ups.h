#pragma once

#include <string_view>

#include "core/words.h"

// What follows a command that was not queued, whatever it answered: SNMP traps, the state machine, an NMS alert.
namespace trelvon {

// For a command that is about to be executed: it may itself switch the command alerts on or off, and is reported as
// they were before.
void prepareFollowUps(const Words& words);

// Failures are only logged. The server address is the one that alerts name.
void runFollowUps(const Words& words, std::string_view serverAddress);

}  // namespace trelvon
