#pragma once

#include <string>
#include <string_view>

#include "core/dispatch.h"

namespace trelvon {

// The answer to a command that could be neither carried out nor queued.
inline constexpr std::string_view failedReply = "error: failed";

// The interpreter: the one door through which every command of every front end passes.
class userSession {
public:
    // With `queued`, commands that change something go to the command log instead of being executed.
    // The server address is the one that alerts name.
    userSession(const DispatchTable& objectWords, bool queued, std::string serverAddress = "");

    // One line in, its reply out. A failure that a module lets escape is the front end's to handle.
    std::string cmdExecute_input(std::string_view line) const;

private:
    std::string interpret(const Words& words) const;
    std::string runVerb(const ObjectWord& objectWord, const Verb& verb, const Words& words) const;

    const DispatchTable& objectWords_;
    const bool isTrelvon;
    const std::string commandexecutedon_serverip;
};

}  // namespace trelvon
