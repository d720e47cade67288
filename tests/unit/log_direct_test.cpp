#include "platform/log_direct.h"

#include "platform/files.h"
#include "platform/log_entry_points.h"
#include "support.h"

#include <log4cxx/helpers/pool.h>
#include <log4cxx/helpers/simpledateformat.h>
#include <log4cxx/level.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/spi/loggingevent.h>

#include <filesystem>

namespace trelvon {
namespace {

const log4cxx::LevelPtr log4cxxLevels[] = {log4cxx::Level::getDebug(), log4cxx::Level::getInfo(),
                                           log4cxx::Level::getWarn(), log4cxx::Level::getError()};

std::string settingsWith(const std::string& file, const std::string& pattern, const std::string& more = "") {
    return "log4j.rootLogger=DEBUG, f\nlog4j.appender.f=org.apache.log4j.FileAppender\nlog4j.appender.f.File=" + file +
           "\nlog4j.appender.f.layout=org.apache.log4j.PatternLayout\n"
           "log4j.appender.f.layout.ConversionPattern=" +
           pattern + "\n" + more;
}

// What the program writes itself is what log4cxx writes for the same settings, at the same moment.
TEST(DirectLog, WritesTheLinesThatLog4cxxWrites) {
    const TemporaryDirectory directory;
    const std::string file = directory / "x.log";
    const std::string patterns[] = {
        "%d{yyyy-MM-dd HH:mm:ss,SSS} %-5p %c - %m%n",  // as the package ships it
        "%d %p %c %m%n",
        "%5p|%-7c|%.3m|%10.4m|%-10.4c|%3m|%%|%-p%n",
        "[%d{dd/MM/yyyy H:m:s.S}] %p: %m%n",
        "%m",
        "no conversion at all %",
    };
    struct Event {
        std::string logger;
        LogLevel level;
        std::string message;
    };
    const Event events[] = {{"root", LogLevel::debug, "extension 1000 created"},
                            {"a.b", LogLevel::warn, "é \xff {} %n"},
                            {"cliservice", LogLevel::error, ""},
                            {"root", LogLevel::info, "extension read 6\\\\n4 6\\n4 \\\\"},
                            {"x", LogLevel::info, "a message longer than any limit"}};
    for (const std::string& pattern : patterns) {
        auto log = DirectLog::read(Properties::parse(settingsWith(file, pattern)));
        ASSERT_TRUE(log) << pattern;
        log4cxx::PatternLayout layout(pattern);
        for (const Event& event : events) {
            const auto theirs = std::make_shared<log4cxx::spi::LoggingEvent>(
                event.logger, log4cxxLevels[static_cast<int>(event.level)], event.message,
                log4cxx::spi::LocationInfo::getLocationUnavailable());
            std::string expected;
            log4cxx::helpers::Pool pool;
            layout.format(expected, theirs, pool);
            const std::int64_t microseconds = theirs->getTimeStamp();
            log->write(event.logger, event.level, event.message,
                       {.tv_sec = microseconds / 1'000'000, .tv_nsec = microseconds % 1'000'000 * 1000});
            EXPECT_EQ(readFile(file), expected) << pattern;
            removeFile(file);
        }
    }
}

TEST(DirectLog, FormatsDatesAsLog4cxxDoes) {
    const std::string patterns[] = {"yyyy-MM-dd", "yyyy-MM-dd-HH", "d.M.yyyy H:m:s,S", "HH:mm:ss,SS",
                                    "yyyyMMddHHmmssSSS"};
    // Midnight, a morning with one-digit fields, and a moment of the last second of a year.
    const std::timespec moments[] = {{.tv_sec = 0, .tv_nsec = 0},
                                     {.tv_sec = 1'583'218'805, .tv_nsec = 7'000'000},
                                     {.tv_sec = 1'798'761'599, .tv_nsec = 999'999'999}};
    for (const std::string& pattern : patterns) {
        for (const std::timespec& moment : moments) {
            std::string expected;
            log4cxx::helpers::Pool pool;
            log4cxx::helpers::SimpleDateFormat(pattern).format(
                expected, log4cxx::log4cxx_time_t{moment.tv_sec} * 1'000'000 + moment.tv_nsec / 1000, pool);
            EXPECT_EQ(DirectLog::formatDate(pattern, moment), expected) << pattern << " " << moment.tv_sec;
        }
    }
    EXPECT_EQ(DirectLog::formatDate("'.'yyyy'.old'''", {.tv_sec = 1'583'218'805}), ".2020.old");
}

// Levels, thresholds and additivity decide which appender gets which line as log4cxx decides it.
TEST(DirectLog, ChoosesTheLinesThatLog4cxxChooses) {
    const TemporaryDirectory directory;
    const auto settings = [&](const std::string& folder) {
        return Properties::parse(
            "log4j.rootLogger=INFO, all\n"
            "log4j.threshold=debug\n"
            "log4j.logger.a=WARN, errors\n"
            "log4j.logger.a.b=DEBUG\n"
            "log4j.logger.quiet=inherited, errors\n"
            "log4j.additivity.quiet=false\n"
            "log4j.logger.off=OFF\n"
            "log4j.appender.all=org.apache.log4j.DailyRollingFileAppender\n"
            "log4j.appender.all.File=" +
            folder +
            "/all.log\nlog4j.appender.all.Append=false\n"
            "log4j.appender.all.layout=org.apache.log4j.PatternLayout\n"
            "log4j.appender.all.layout.ConversionPattern=%p %c %m%n\n"
            "log4j.appender.errors=org.apache.log4j.RollingFileAppender\n"
            "log4j.appender.errors.file=" +
            folder +
            "/errors.log\nlog4j.appender.errors.Threshold=ERROR\n"
            "log4j.appender.errors.layout=org.apache.log4j.PatternLayout\n"
            "log4j.appender.errors.layout.ConversionPattern=!%-6p%c%n\n"
            "log4j.appender.unused=org.apache.log4j.ConsoleAppender\n");
    };
    const std::string loggers[] = {"root", "a", "a.b", "a.b.c", "ab", "quiet", "quiet.x", "off"};

    const std::string ours = directory / "ours";
    const std::string theirs = directory / "theirs";
    auto log = DirectLog::read(settings(ours));
    ASSERT_TRUE(log);
    const auto& log4cxx = loadOnDemand<Log4cxxEntryPoints>();
    ASSERT_TRUE(log4cxx.configure(settings(theirs)));
    for (const std::string& logger : loggers) {
        for (const LogLevel level : {LogLevel::debug, LogLevel::info, LogLevel::warn, LogLevel::error}) {
            log->write(logger, level, "line", {});
            log4cxx.write(logger, level, "line");
        }
    }
    log4cxx.stop();
    for (const std::string name : {"/all.log", "/errors.log"}) {
        EXPECT_EQ(readFile(ours + name), readFile(theirs + name)) << name;
    }
    EXPECT_THAT(readFile(ours + "/errors.log"), testing::StartsWith("!ERROR a\n!ERROR a.b\n"));
}

// Whatever it does not know is log4cxx's.
TEST(DirectLog, LeavesToLog4cxxWhatItDoesNotKnow) {
    const struct {
        std::string pattern;
        std::string more;
        bool direct;
    } cases[] = {
        {"%d{yyyy-MM-dd HH:mm:ss,SSS} %-5p %c - %m%n", "log4j.appender.f.Append=true", true},
        {"%c{1} %m%n", "", false},
        {"%t %m%n", "", false},
        {"%-5level %m%n", "", false},
        {"%d{ISO8601} %m%n", "", false},
        {"%d{} %m%n", "", false},
        {"%d{MMM} %m%n", "", false},
        {"%d{yy} %m%n", "", false},
        {"%d{HH:mm}{GMT} %m%n", "", false},
        {"%d{%H:%M} %m%n", "", false},
        {"%m\\\\t%n", "", false},  // a backslash that the file keeps
        {"%.p%n", "", false},
        {"%m%n", "log4j.rootLogger=VERBOSE, f", false},
        {"%m%n", "log4j.rootLogger=DEBUG, f, c\nlog4j.appender.c=org.apache.log4j.ConsoleAppender", false},
        {"%m%n", "log4j.appender.f.filter.a=org.apache.log4j.varia.LevelRangeFilter", false},
        {"%m%n", "log4j.appender.f.layout=org.apache.log4j.SimpleLayout", false},
        {"%m%n", "log4j.appender.f.File=${HOME}/x.log", false},
        {"%m%n", "log4j.rootCategory=DEBUG, f", false},
        {"%m%n", "log4j.appender.f.MaxFileSize=2kb", true},
        {"%m%n", "log4j.appender.f.MaxFileSize=1.5MB", false},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(DirectLog::read(Properties::parse(settingsWith("/x.log", each.pattern, each.more))).has_value(),
                  each.direct)
            << each.pattern << " " << each.more;
    }
}

}  // namespace
}  // namespace trelvon
