#pragma once

#include "platform/log_file.h"
#include "platform/properties.h"

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trelvon {

enum class LogLevel { debug, info, warn, error };

// Appends the line. The first failure to write the file is said on the standard error, and each line after it is
// tried again. Throws what is not std::runtime_error.
void appendOrSayOnce(const LogFile& file, std::string_view line, bool& saidOnce);

// The lines of a log4j 1.2 property file whose every setting it knows, written as log4cxx writes them but without
// loading it, which costs a one-shot command a third of its time: loggers, levels, additivity and thresholds; file
// appenders of each kind, with the options that ours take; a PatternLayout of dates (%d, %d{…} of the letters
// y M d H m s S), levels, logger names, messages, line ends and %%, each with its width and its limit.
// Any other setting is log4cxx's to read.
class DirectLog {
public:
    // Nothing when a setting is not one of those.
    static std::optional<DirectLog> read(const Properties& file);

    // A file that cannot be written is said once on the standard error.
    void write(std::string_view logger, LogLevel level, std::string_view message, std::timespec moment);

    // A date in a SimpleDateFormat pattern of those letters, and text between single quotes as it stands; nothing for
    // another pattern.
    static std::optional<std::string> formatDate(std::string_view pattern, std::timespec moment);

private:
    struct Field {
        char conversion = 0;  // 0 for literal text
        std::string text;     // the literal text, or the date's pattern
        bool leftAligned = false;
        std::size_t minimum = 0;
        std::size_t maximum = 0;  // 0 for none
    };
    struct Appender {
        LogFile file;
        std::vector<Field> layout;
        int threshold = 0;
        bool reportedFailure = false;
    };
    struct LoggerSettings {
        std::optional<int> level;
        std::vector<std::string> appenders;
        bool additive = true;
    };

    std::string format(const Appender& appender, std::string_view logger, LogLevel level, std::string_view message,
                       std::timespec moment) const;

    int threshold_ = 0;
    LoggerSettings root_;
    std::map<std::string, LoggerSettings, std::less<>> loggers_;
    std::map<std::string, Appender, std::less<>> appenders_;
};

}  // namespace trelvon
