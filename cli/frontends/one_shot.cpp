#include <iostream>

#include "frontends/common.h"
#include "frontends/modes.h"

namespace trelvon {

int runOneShot(const DispatchTable& objectWords, std::string_view line) {
    const userSession session(objectWords, startListener().isCliservice);
    std::cout << answerAndLog(session, line) << std::endl;
    return 0;
}

}  // namespace trelvon
