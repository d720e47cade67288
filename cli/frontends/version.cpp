#include "frontends/version.h"

#include <sstream>

#include "platform/process.h"
#include "platform/text.h"

namespace trelvon {

const std::string_view trelvonversion = TRELVON_VERSION;

std::string TavroCliUpgradeVersion() {
    constexpr const char* package = "tavroapplications";
    std::string version;
    for (const std::string& line : splitLines(runProgram({"dpkg-query", "-l", package}).output)) {
        if (contains(line, package)) {
            std::string state;
            std::string name;
            std::istringstream(line) >> state >> name >> version;
        }
    }
    return version;
}

}  // namespace trelvon
