#pragma once

#include <string>

namespace trelvon {

// Tells the state-machine service, on a thread of its own, to reload a number. The command is for the log and must be
// masked already: that thread knows no secrets to hide. Throws when no thread can be started.
void notifyStateMachine(std::string number, std::string maskedCommand);

// Waits for the notifications that are under way, as a process must before it ends.
void awaitNotifications();

}  // namespace trelvon
