#pragma once

#include <string>

namespace trelvon {

// One command for the shell of a remote unit: QLVOperation{host, "", "", command}.qlvCmdExecutor()
struct QLVOperation {
    std::string host;
    // When empty, these two stand for the settings rsuuser and rsupassword.
    std::string userName;
    std::string password;
    std::string cmd;

    // What the unit printed up to its first prompt, and then up to the one behind the command. A failure is logged,
    // and leaves what was collected until then.
    std::string qlvCmdExecutor() const;
};

}  // namespace trelvon
