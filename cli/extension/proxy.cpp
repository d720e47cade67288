#include "extension/proxy.h"

#include "core/checks.h"
#include "core/failure.h"
#include "platform/process.h"
#include "platform/text.h"

namespace trelvon {
namespace {

bool kamctl(std::string_view operation, std::string_view action, std::string_view number,
            std::optional<std::string_view> password = std::nullopt) {
    try {
        if (!isProxyNumber(number) || !isProxyPassword(password.value_or(""))) {
            throw std::invalid_argument(fmt::format("the number {} or its password is not fit for kamctl", number));
        }
        std::vector<std::string> argv{"kamctl", std::string(action), std::string(number)};
        if (password) {
            argv.emplace_back(*password);
        }
        // Its exit status is no guide, and its output, which echoes the password, must stay out of the log.
        const ProcessResult result = runProgram(argv);
        const std::string printed = result.output + result.errors;
        const bool echoesError = password && contains(*password, "ERROR");
        // `rm` says with an ERROR that there is no such subscriber: then it is gone, as asked.
        const bool wasAbsent = action == "rm" && contains(printed, fmt::format("non-existent user '{}'", number));
        if (!wasAbsent &&
            contains(echoesError ? replaceAll(printed, fmt::format("'{}'", *password), "") : printed, "ERROR")) {
            throw std::runtime_error(fmt::format("kamctl {} {} reported an ERROR", action, number));
        }
        return true;
    } catch (const std::exception& error) {
        objlog.error("Exception at {} Error: {}", operation, error.what());
        return false;
    }
}

}  // namespace

bool isProxyNumber(std::string_view number) {
    return consistsOf(toLower(number), "abcdefghijklmnopqrstuvwxyz0123456789*#+._");
}

bool isProxyPassword(std::string_view password) {
    return password.find_first_of("'\"\\") == std::string_view::npos && !hasControlCharacter(password);
}

bool createKamailioExt(std::string_view number, std::string_view password) {
    objlog.debug("sbc command Executed: kamctl add {} ****", number);
    return kamctl("createKamailioExt", "add", number, password);
}

bool updateKamailioPwd(std::string_view number, std::string_view password) {
    const bool done = kamctl("updateKamailioPwd", "passwd", number, password);
    if (done) {
        objlog.debug("sbc command Executed : kamctl passwd {}", number);
    }
    return done;
}

void requireKamctl() {
    requireRunnable("kamctl");
}

bool deleteKamailioExt(std::string_view number) {
    const bool done = kamctl("deleteKamailioExt", "rm", number);
    if (done) {
        objlog.debug("sbc command Executed : kamctl rm {}", number);
    }
    return done;
}

}  // namespace trelvon
