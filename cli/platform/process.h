#pragma once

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

// The same on this process's own standard streams; the terminal's interrupt and quit keys reach only the program.
int runInTerminal(const std::vector<std::string>& argv);

}  // namespace trelvon
