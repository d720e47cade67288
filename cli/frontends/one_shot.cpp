#include <iostream>

#include "core/masking.h"
#include "core/stopping.h"
#include "frontends/common.h"
#include "frontends/modes.h"

namespace trelvon {

int runOneShot(const DispatchTable& objectWords, std::string_view line) {
    // So that a stop, such as a hang-up of the terminal, finishes the number at hand and prints what was done.
    stopOnSignals({SIGTERM, SIGINT, SIGHUP});
    const userSession session(objectWords, startListener().isCliservice);
    // A stop that came while the process was setting itself up leaves the whole command undone.
    if (askedToStop()) {
        objlog.warn("Stopping: the command was left undone:{}", pwd_hide(line));
        return 1;
    }
    std::cout << answerAndLog(session, line) << std::endl;
    if (numbersWereLeft()) {
        objlog.warn("Stopping: the rest of the command was left undone:{}", pwd_hide(line));
    }
    return 0;
}

}  // namespace trelvon
