#include <algorithm>
#include <iostream>

#include "core/checks.h"
#include "core/cipher.h"
#include "core/masking.h"
#include "core/stopping.h"
#include "frontends/catalogue.h"
#include "frontends/common.h"
#include "frontends/line_editor.h"
#include "frontends/modes.h"
#include "frontends/shell_entry_points.h"
#include "frontends/version.h"
#include "platform/crypto.h"
#include "platform/database.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/process.h"
#include "platform/text.h"

namespace trelvon {
namespace {

using namespace std::chrono_literals;

// A login wrapper gives the operator the operating system's shell after the one status, and after no other.
constexpr int escapedStatus = 0;
constexpr int quitStatus = 255;

constexpr int escapeAttempts = 3;
constexpr auto pauseBeforePowerWord = 5s;

struct PowerWord {
    std::string_view word;
    std::string_view message;
    const char* program;
};

constexpr PowerWord powerWords[] = {
    {"poweroff", "System shutting down...", "/sbin/poweroff"},
    {"reboot", "System rebooting...", "/sbin/reboot"},
};

constexpr const char* offeredOwnWords[] = {"quit", "exit", "shell", "bye", "\\q", "...", "poweroff", "reboot"};

std::string green(std::string_view text) {
    return fmt::format("\033[0;92m{}\033[0m\n", text);
}

void complain(std::string_view text) {
    std::cerr << fmt::format("\033[0;91m {} \033[0m\n", text);
}

Properties readSettings() {
    try {
        return appConfig::readAppConfig();
    } catch (const std::exception& error) {
        objlog.error("{}", kindAndMessage(error));
        return {};
    }
}

std::string cliVersion() {
    try {
        return TavroCliUpgradeVersion();
    } catch (const std::exception& error) {
        std::cerr << kindAndMessage(error) << '\n';
        return "";
    }
}

std::string readBanner() {
    try {
        return readFile(systemPath("/etc/zentrovacom/banner.txt"));
    } catch (const std::exception&) {
        return "";
    }
}

void printBanner() {
    std::string banner = replaceAll(readBanner(), "CLI VERSION", "DEB VERSION");
    if (contains(banner, "#version")) {
        banner = replaceAll(banner, "#version", cliVersion());
    }
    for (const std::string& line : splitLines(banner)) {
        std::cout << green(line);
    }
}

std::vector<std::string> linesOf(std::string_view input) {
    return split(replaceAll(input, "\r\n", "\n"), '\n');
}

bool holdsSecret(std::string_view input) {
    return std::ranges::any_of(linesOf(input), [](const std::string& line) { return !secretsOf(line).empty(); });
}

class TavroCLI {
public:
    explicit TavroCLI(const DispatchTable& objectWords) : session_(objectWords, true) {}

    int run() {
        if (const auto failure = catalogue_.openDatabaseConnection()) {
            std::cout << "\n\033[1;91mDatabase services not available hence command suggestions not available !!!"
                         "\033[0m\n\n";
            std::cerr << *failure << '\n';
        }
        printBanner();
        const std::string prompt = fmt::format("{}.callserver@{} # ", currentUser(), hostName());
        while (const auto input = editor_.read(prompt)) {
            if (const auto status = handle(trim(*input))) {
                return *status;
            }
        }
        return quitStatus;
    }

private:
    // The exit status, when this input ends the shell.
    std::optional<int> handle(const std::string& input) {
        if (input.empty()) {
            return std::nullopt;
        }
        if (!holdsSecret(input)) {
            editor_.addToHistory(input);
        }
        if (catalogue_.isEmpty()) {
            complain("No commands available");
        }
        if (isOneOf(input, {"quit", "exit", "bye", "...", "\\q"})) {
            std::cout << "Good Bye..\n\n\n";
            return quitStatus;
        }
        for (const PowerWord& power : powerWords) {
            if (equalsIgnoreCase(input, power.word)) {
                return switchPower(power);
            }
        }
        if (input == "shell") {
            return escape();
        }
        if (input == "clear") {
            editor_.clearScreen();
        } else {
            runCommands(input);
        }
        return std::nullopt;
    }

    // Ctrl-C cancels the pause.
    std::optional<int> switchPower(const PowerWord& power) {
        std::cout << power.message << std::flush;
        if (!editor_.pause(pauseBeforePowerWord)) {
            std::cout << " cancelled" << std::endl;
            return std::nullopt;
        }
        editor_.runInTerminal({"sudo", power.program});
        return quitStatus;
    }

    // Each command runs to its end; Ctrl-C stops a pasted block before its next line.
    void runCommands(const std::string& input) {
        if (!catalogue_.hasBaseCommand(input.substr(0, input.find(' ')))) {
            complain("Invalid command : " + input);
            return;
        }
        const std::vector<std::string> lines = linesOf(input);
        for (std::size_t ran = 0; ran < lines.size(); ++ran) {
            if (ran > 0 && editor_.interrupted()) {
                complain(fmt::format("Interrupted: {} of {} lines ran", ran, lines.size()));
                return;
            }
            const LineEditor::CommandRun running(editor_);
            std::cerr << green(answer(session_, lines[ran]) + ' ');
        }
    }

    std::optional<int> escape() {
        for (int tries = 0; tries < escapeAttempts; ++tries) {
            const auto password = editor_.readMasked(fmt::format("enter password for {} : ", currentUser()));
            if (!password) {
                return quitStatus;
            }
            if (isEscapePassword(*password)) {
                editor_.clearScreen();
                return escapedStatus;
            }
            complain("Invalid password");
        }
        return std::nullopt;
    }

    bool isEscapePassword(const std::string& password) const {
        const bool isRoot = currentUser() == "root";
        return equalsInConstantTime(encryptPassword((isRoot ? "root:" : "nonroot:") + password),
                                    settings_.get(isRoot ? "shellrootdigest" : "shelluserdigest"));
    }

    std::vector<std::string> complete(std::string_view typed) {
        auto candidates = catalogue_.complete(typed);
        if (trim(typed).empty()) {
            std::ranges::copy(offeredOwnWords, std::back_inserter(candidates));
        }
        return candidates;
    }

    const userSession session_;
    const Properties settings_ = readSettings();
    Catalogue catalogue_{settings_};
    LineEditor editor_{[this](std::string_view typed) { return complete(typed); }};
};

int runConsole(const DispatchTable& objectWords) {
    std::cout << "commandline started" << std::endl;
    startLogging("tavrocmdline.properties");
    loadWhatCommandsNeed();
    endProgramsOnNotice(stopNotice());
    endDatabaseWaitsOnNotice(stopNotice());
    try {
        return TavroCLI(objectWords).run();
    } catch (const std::exception& error) {
        std::cerr << kindAndMessage(error) << '\n';
        return quitStatus;
    }
}

}  // namespace

TRELVON_ENTRY_POINTS(ShellEntryPoints){.run = runConsole};

}  // namespace trelvon
