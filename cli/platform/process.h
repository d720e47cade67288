#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace trelvon {

struct ProcessResult {
    int status = 0;  // the exit status, or 128 plus the signal that ended the program
    std::string output;
    std::string errors;
};

// Runs argv[0], searched on PATH, until it ends; what it leaves running in the background is not waited for.
// Throws std::runtime_error when the program cannot be started or an argument holds a NUL.
ProcessResult runProgram(const std::vector<std::string>& argv, std::string_view input = {});

// A program that had not ended within its time limit, and was killed.
class TimeLimitExceeded : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// The same, but the program runs in a process group of its own. When it has not ended within the limit, the whole
// group is killed, so that nothing that it started keeps the pipes open, the program is reaped, and TimeLimitExceeded
// is thrown.
ProcessResult runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit);
// Kills, with all that they started, the programs that run under a time limit just now: a process that ends at once
// would leave them running in their own groups, out of reach of the terminal. Safe in a signal handler.
void killProgramsUnderLimit() noexcept;

// The same on this process's own standard streams; the terminal's interrupt and quit keys reach only the program.
int runInTerminal(const std::vector<std::string>& argv);

}  // namespace trelvon
