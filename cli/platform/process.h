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

// A program that has not ended within this time is killed, and counts as one that could not run. A caller whose
// program's own work is long gives it a longer limit, never none.
inline constexpr std::chrono::seconds programTimeLimit{15};

// A program that had not ended within its time limit, and was killed.
class TimeLimitExceeded : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// A program that was being waited for when this process was asked to stop, and was killed.
class ProgramStopped : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// Runs argv[0], searched on PATH, in a process group of its own, until it ends; what it leaves running in the
// background is not waited for. When it has not ended within the limit, the whole group is killed, so that nothing
// that it started keeps the pipes open, the program is reaped, and TimeLimitExceeded is thrown.
// Throws std::runtime_error when the program cannot be started or an argument holds a NUL.
ProcessResult runProgram(const std::vector<std::string>& argv, std::string_view input = {},
                         std::chrono::milliseconds limit = programTimeLimit);
ProcessResult runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

// Once this descriptor turns readable, a program that is being waited for then is killed in the same way, and
// ProgramStopped is thrown; one started after that runs as usual, so that a process that is asked to stop can still
// finish what it has at hand. Given once, at start, by a process that can be asked to stop.
void endProgramsOnNotice(int descriptor) noexcept;
// Kills, with all that they started, the programs that run just now: a process that ends at once would leave them
// running in their own groups, out of reach of the terminal. Safe in a signal handler.
void killProgramsUnderLimit() noexcept;

// The same on this process's own standard streams; the terminal's interrupt and quit keys reach only the program.
// It has no time limit: it is the operator's own program, which may ask them for a password, and they can end it.
int runInTerminal(const std::vector<std::string>& argv);

}  // namespace trelvon
