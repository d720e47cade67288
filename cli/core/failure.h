#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/log.h"

namespace trelvon {

// The logger of the interpreter and of every module, named after the account that runs the process.
extern const Logger objlog;

// What to log and what to answer when a piece of work throws. The reason is logged behind the log text; where that
// text is empty, the failure's kind stands in its place.
struct Failure {
    std::string log;
    std::string reply;
    // Where verbLog is given, the two above are for a failed statement only, and these two for everything else:
    // a database that cannot be reached, an operand that is no number.
    std::optional<std::string> verbLog;
    std::string verbReply;
};

// The work's reply, or the failure's when it throws.
std::string attempt(const Failure& failure, const std::function<std::string()>& work);
// The same for a failed statement only. Any other failure goes on to the caller, and so ends a whole range.
std::string attemptSql(const Failure& failure, const std::function<std::string()>& work);

// While it lives, gathers what the commands of this thread report of the numbers that they left whole because a way in
// to them, such as a subscriber, could not be removed: a caller that records no reply still learns of it.
class FailedRemovals {
public:
    FailedRemovals();
    FailedRemovals(const FailedRemovals&) = delete;
    FailedRemovals& operator=(const FailedRemovals&) = delete;
    ~FailedRemovals();

    // To the innermost that lives on this thread, if one does.
    static void report(std::string failure);

    const std::vector<std::string>& failures() const { return failures_; }

private:
    std::vector<std::string> failures_;
    FailedRemovals* outer_;
};

// "SqlError: " and the message; "Error: " and it for a failure of no kind of ours.
std::string kindAndMessage(const std::exception& error);

}  // namespace trelvon
