#pragma once

#include "platform/files.h"
#include "platform/text.h"

namespace trelvon {

// The calls to stand-ins since this was last asked.
inline std::vector<std::string> takeCalls() {
    const std::string path = systemPath("/var/log/calls");
    const std::string calls = fileExists(path) ? readFile(path) : "";
    removeFile(path);
    return splitLines(calls);
}

}  // namespace trelvon
