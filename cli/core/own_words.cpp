#include "core/own_words.h"

#include "core/masking.h"
#include "platform/text.h"

namespace trelvon {

std::string underConstruction(baseClass& /*module*/, const Words& /*words*/) {
    return "Warning: 'Command Still Under Construction'";
}

std::string Pri::echo(const Words& words) {
    return fmt::format("{}-pri\t{}", toLower(words[1]), words.line());
}

std::string NmsAlert::acknowledge(const Words& words) {
    objlog.debug("Custom NMS alert received for command:{}, execute by {}", pwd_hide(words.line()),
                 istrelvon ? "trelvon" : "cliservice");
    return istrelvon ? std::string(queueMarker) : fmt::format("namsalert creating [ {} ]  executed", words.line());
}

}  // namespace trelvon
