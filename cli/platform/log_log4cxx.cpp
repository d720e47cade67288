#include "platform/files.h"
#include "platform/log_entry_points.h"
#include "platform/log_file.h"
#include "platform/text.h"

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/helpers/loglog.h>
#include <log4cxx/helpers/optionconverter.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/helpers/simpledateformat.h>
#include <log4cxx/hierarchy.h>
#include <log4cxx/logger.h>
#include <log4cxx/propertyconfigurator.h>

#include <algorithm>

namespace trelvon {
namespace {

namespace helpers = log4cxx::helpers;

// Takes the place of the three file appenders: log4cxx has no daily one, and its others expect to own their file.
class SharedFileAppender : public log4cxx::AppenderSkeleton {
public:
    // The folder that the package makes for the logs is the account's that runs the services.
    SharedFileAppender() { file_.folderAccount = "trelvon"; }

    void setOption(const std::string& option, const std::string& value) override {
        if (equalsIgnoreCase(option, "File")) {
            file_.path = trim(value);
        } else if (equalsIgnoreCase(option, "DatePattern")) {
            file_.periodSuffix = [pattern = trim(value)](std::time_t moment) { return formatDate(pattern, moment); };
        } else if (equalsIgnoreCase(option, "MaxFileSize")) {
            file_.maxSize = helpers::OptionConverter::toFileSize(trim(value), 0);
        } else if (equalsIgnoreCase(option, "MaxBackupIndex")) {
            file_.backups = std::max(parseInt(trim(value)).value_or(1), 0);
        } else {
            AppenderSkeleton::setOption(option, value);
        }
    }
    bool requiresLayout() const override { return true; }
    void close() override {}

private:
    // Text between single quotes stands as it is.
    static std::string formatDate(const std::string& pattern, std::time_t moment) {
        helpers::Pool pool;
        std::string date;
        bool quoted = false;
        for (const std::string& piece : splitKeepingEmpty(pattern, '\'')) {
            if (quoted) {
                date += piece;
            } else {
                helpers::SimpleDateFormat(piece).format(date, moment * 1'000'000, pool);
            }
            quoted = !quoted;
        }
        return date;
    }

    void append(const log4cxx::spi::LoggingEventPtr& event, helpers::Pool& pool) override {
        if (const log4cxx::LayoutPtr layout = getLayout()) {
            std::string line;
            layout->format(line, event, pool);
            appendOrSayOnce(file_, line, reportedFailure_);
        }
    }

    LogFile file_;
    bool reportedFailure_ = false;
};

class SharedFileAppenderClass : public helpers::Class {
public:
    static constexpr const char* name = "SharedFileAppender";

    std::string getName() const override { return name; }
    helpers::Object* newInstance() const override { return new SharedFileAppender; }
};

// Option names are read without regard to case.
void setDefault(helpers::Properties& settings, const Properties& file, const std::string& key, const char* value) {
    const auto sameKey = [&](const auto& entry) { return equalsIgnoreCase(entry.first, key); };
    if (std::ranges::none_of(file.entries(), sameKey)) {
        settings.setProperty(key, value);
    }
}

void translate(const Properties& file, helpers::Properties& settings) {
    for (const auto& [key, value] : file.entries()) {
        // log4cxx would read the variable through the locale, and spoil a name that is not ASCII.
        settings.setProperty(key, replaceAll(value, "${TRELVON_ROOT}", systemPath("")));
        const std::string className = trim(value);
        if (!key.starts_with("log4j.appender.") || !className.ends_with("FileAppender")) {
            continue;
        }
        settings.setProperty(key, SharedFileAppenderClass::name);
        if (className.ends_with("DailyRollingFileAppender")) {
            setDefault(settings, file, key + ".DatePattern", "'.'yyyy-MM-dd");
        } else if (className.ends_with("RollingFileAppender")) {
            setDefault(settings, file, key + ".MaxFileSize", "10MB");
        }
    }
}

// Our own, because log4cxx's would configure itself from whatever lies in the working directory.
log4cxx::HierarchyPtr loggers;

bool configure(const Properties& file) {
    loggers.reset();
    helpers::LogLog::setQuietMode(true);
    static const SharedFileAppenderClass appenderClass;
    helpers::Class::registerClass(appenderClass);

    helpers::Properties settings;
    translate(file, settings);
    const log4cxx::HierarchyPtr configured = log4cxx::Hierarchy::create();
    log4cxx::PropertyConfigurator().doConfigure(settings, configured);
    loggers = configured;
    return true;
}

void write(const std::string& logger, LogLevel level, const std::string& message) {
    constexpr int severities[] = {log4cxx::Level::DEBUG_INT, log4cxx::Level::INFO_INT, log4cxx::Level::WARN_INT,
                                  log4cxx::Level::ERROR_INT};
    if (!loggers) {
        return;
    }
    const log4cxx::LevelPtr severity = log4cxx::Level::toLevel(severities[static_cast<int>(level)]);
    if (const log4cxx::LoggerPtr named = loggers->getLogger(logger); named->isEnabledFor(severity)) {
        named->forcedLogLS(severity, message, log4cxx::spi::LocationInfo::getLocationUnavailable());
    }
}

void stop() {
    loggers.reset();
}

}  // namespace

TRELVON_ENTRY_POINTS(Log4cxxEntryPoints){.configure = configure, .write = write, .stop = stop};

}  // namespace trelvon
