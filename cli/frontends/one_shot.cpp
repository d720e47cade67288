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
    std::cout << answerAndLog(session, line) << std::endl;
    if (numbersWereLeft()) {
        objlog.warn("Stopping: the rest of the command was left undone:{}", pwd_hide(line));
    }
    return 0;
}

}  // namespace trelvon
