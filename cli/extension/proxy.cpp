#include "extension/proxy.h"

#include <algorithm>

#include "core/checks.h"
#include "core/failure.h"
#include "platform/process.h"
#include "platform/text.h"

namespace trelvon {
namespace {

// A line of kamctl's own `** ERROR`, of a statement that the database refused (`ERROR:` from psql, `ERROR 1146 …`
// from the MySQL client), or of a database client that could not connect (psql's `psql: error: …` and `FATAL:`).
bool showsFailure(std::string_view line) {
    return contains(line, "ERROR") || contains(line, "error:") || contains(line, "FATAL:");
}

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
        const ProcessResult result = runProgram(argv);
        if (const std::optional<std::string> failure =
                kamctlFailure(action, number, result.output + result.errors, password)) {
            throw std::runtime_error(*failure);
        }
        return true;
    } catch (const std::exception& error) {
        objlog.error("Exception at {} Error: {}", operation, error.what());
        return false;
    }
}

}  // namespace

std::optional<std::string> kamctlFailure(std::string_view action, std::string_view number, std::string_view printed,
                                         std::optional<std::string_view> password) {
    // `rm` says with an ERROR that there is no such subscriber: then it is gone, as asked.
    const std::string absent = fmt::format("non-existent user '{}'", number);
    std::vector<std::string> failures;
    for (const std::string& line : splitLines(printed)) {
        // The password comes back quoted, and may itself hold what a failure shows.
        const std::string unechoed = password ? replaceAll(line, fmt::format("'{}'", *password), "''") : line;
        const bool wasAbsent = action == "rm" && contains(unechoed, absent);
        if (!wasAbsent && showsFailure(unechoed) && std::ranges::find(failures, unechoed) == failures.end()) {
            failures.push_back(unechoed);
        }
    }
    if (failures.empty()) {
        return std::nullopt;
    }
    if (password) {
        return fmt::format("kamctl {} {} reported a failure; its output, which holds the password, is not logged",
                           action, number);
    }
    std::string words = join(failures, " | ");
    std::ranges::replace_if(words, [](unsigned char byte) { return byte < ' ' || byte == 0x7f; }, ' ');
    return fmt::format("kamctl {} {} reported a failure: {}", action, number, words);
}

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
