#include "platform/log.h"

#include "platform/log_direct.h"
#include "platform/log_entry_points.h"
#include "platform/properties.h"
#include "platform/text.h"

#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace trelvon {
namespace {

std::mutex loggersMutex;
// The settings that this program writes itself, or else log4cxx, once it has been configured.
std::optional<DirectLog> direct;
const Log4cxxEntryPoints* log4cxx = nullptr;

void stopLogging() {
    direct.reset();
    if (log4cxx != nullptr) {
        std::exchange(log4cxx, nullptr)->stop();
    }
}

// Another thread may still be logging when the process ends. The main thread's thread-local objects are destroyed
// before every static one, so this stops it before log4cxx is taken down; an exit handler would come too late.
struct StopLoggingAtExit {
    ~StopLoggingAtExit() {
        const std::lock_guard lock(loggersMutex);
        stopLogging();
    }
};

}  // namespace

void configureLogging(const std::string& propertyFile) {
    thread_local const StopLoggingAtExit stop;
    const std::lock_guard lock(loggersMutex);
    stopLogging();
    try {
        const Properties file = Properties::load(propertyFile);
        direct = DirectLog::read(file);
        if (!direct) {
            const Log4cxxEntryPoints* loaded = nullptr;
            try {
                loaded = &loadOnDemand<Log4cxxEntryPoints>();
            } catch (const std::runtime_error& refusal) {
                // There is no log to say it in, but the journal or the terminal.
                std::fprintf(stderr, "trelvon: %s\n", refusal.what());
                return;
            }
            if (loaded->configure(file)) {
                log4cxx = loaded;
            }
        }
    } catch (const std::exception&) {
        // There is nowhere to say so but in a reply.
    }
}

void Logger::write(Level level, fmt::string_view format, fmt::format_args args) const noexcept {
    try {
        // A value that a line quotes, such as a name from the database, cannot start a line of its own.
        const std::string message = escapeControlCharacters(hideSecrets(fmt::vformat(format, args)));
        const std::lock_guard lock(loggersMutex);
        const auto severity = static_cast<LogLevel>(static_cast<int>(level));
        if (direct) {
            std::timespec now{};
            std::timespec_get(&now, TIME_UTC);
            direct->write(name_, severity, message, now);
        } else if (log4cxx != nullptr) {
            log4cxx->write(name_, severity, message);
        }
    } catch (const std::exception&) {
        // A lost log line must not fail the command.
    }
}

}  // namespace trelvon
