#pragma once

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/peers_of_a_command.h"

namespace trelvon {

struct ProcessResult {
    int status = 0;  // the exit status, or 128 plus the signal that ended the program
    // Each at most programStreamLimit long: what the program writes past that is read and dropped.
    std::string output;
    std::string errors;
};

// What is kept of each of a program's output streams. No caller needs more, and a program that writes without end
// must not grow this process without bound.
inline constexpr std::size_t programStreamLimit = 1024 * 1024;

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
// that it started keeps the pipes open, the program is reaped, and TimeLimitExceeded is thrown. It runs in the C locale
// (LC_ALL=C), whatever language the environment names, as its caller reads its output.
// Throws std::runtime_error when the program cannot be started, an argument holds a NUL, or the program ran out of time
// earlier in the same command (see PeersOfACommand).
ProcessResult runProgram(const std::vector<std::string>& argv, std::string_view input = {},
                         std::chrono::milliseconds limit = programTimeLimit);
ProcessResult runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

// Throws when runProgram would not run the program now: it ran out of time earlier in this command, the stop's time to
// finish is over, or PATH holds no program of that name that can be started. A step that removes or changes something
// for the program to make again asks first, so that it is not taken when the program will not be run.
void requireRunnable(const std::string& program);

// Once this descriptor turns readable, a program that is being waited for then is killed in the same way, and
// ProgramStopped is thrown; one started after that runs, so that a process that is asked to stop can still finish what
// it has at hand, but no later than the deadline of endProgramsBy(). Given once, at start, by a process that can be
// asked to stop.
void endProgramsOnNotice(int descriptor) noexcept;
// From a stop on: a program that is still running at this deadline is killed, and one that would start later is not
// started; either throws ProgramStopped. The clock's epoch lifts the deadline. Safe in a signal handler.
void endProgramsBy(std::chrono::steady_clock::time_point deadline) noexcept;
// Kills, with all that they started, the programs that run just now: a process that ends at once would leave them
// running in their own groups, out of reach of the terminal. Safe in a signal handler.
void killProgramsUnderLimit() noexcept;

// The same on this process's own standard streams; the terminal's interrupt and quit keys reach only the program.
// It has no time limit: it is the operator's own program, which may ask them for a password, and they can end it. It
// speaks the operator's language, as nothing reads its output but them.
int runInTerminal(const std::vector<std::string>& argv);

}  // namespace trelvon
