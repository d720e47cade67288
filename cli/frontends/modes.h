#pragma once

#include <string_view>

#include "core/dispatch.h"

// The four ways in. Each gives the exit status of the process.
namespace trelvon {

// Runs one command and prints its reply.
int runOneShot(const DispatchTable& objectWords, std::string_view line);

// The operator's console. It ends with 0 only after the escape to the operating system.
int runShell(const DispatchTable& objectWords);

// Serves command sessions on the loopback interface, and returns only when it cannot.
int runTcpServer(const DispatchTable& objectWords);

// Executes the queued commands, and returns when app.config cannot be read or the process is asked to stop.
int runService(const DispatchTable& objectWords);

}  // namespace trelvon
