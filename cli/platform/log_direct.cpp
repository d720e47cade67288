#include "platform/log_direct.h"

#include "platform/files.h"
#include "platform/text.h"

#include <fmt/core.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace trelvon {
namespace {

// log4cxx's numbers for its levels.
constexpr int all = INT_MIN;
constexpr int off = INT_MAX;
constexpr std::pair<std::string_view, int> levels[] = {{"ALL", all},     {"TRACE", 5000}, {"DEBUG", 10000},
                                                       {"INFO", 20000},  {"WARN", 30000}, {"ERROR", 40000},
                                                       {"FATAL", 50000}, {"OFF", off}};
constexpr std::string_view levelNames[] = {"DEBUG", "INFO", "WARN", "ERROR"};
constexpr int levelNumbers[] = {10000, 20000, 30000, 40000};

std::optional<int> levelNamed(std::string_view name) {
    for (const auto& [word, number] : levels) {
        if (equalsIgnoreCase(trim(name), word)) {
            return number;
        }
    }
    return std::nullopt;
}

// What log4cxx reads as "1KB", "10MB" or "1GB", or a plain number of bytes.
std::optional<std::int64_t> fileSize(std::string_view text) {
    std::string size = toUpper(trim(text));
    std::int64_t unit = 1;
    for (const auto& [suffix, bytes] : {std::pair{"KB", 1 << 10}, std::pair{"MB", 1 << 20}, std::pair{"GB", 1 << 30}}) {
        if (size.ends_with(suffix)) {
            unit = bytes;
            size.resize(size.size() - 2);
            break;
        }
    }
    const auto number = parseInt(size);
    if (!number || *number < 0 || size.empty() ||
        !std::ranges::all_of(size, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return *number * unit;
}

// A run of one letter of a SimpleDateFormat pattern: its field of the time, and how many digits it has at least.
std::optional<std::string> dateField(char letter, std::size_t count, const std::tm& time, long milliseconds) {
    const auto digits = [&](long value) { return fmt::format("{:0{}}", value, count); };
    switch (letter) {
        case 'y':
            return count == 4 ? std::optional(digits(time.tm_year + 1900)) : std::nullopt;
        case 'M':
            return count <= 2 ? std::optional(digits(time.tm_mon + 1)) : std::nullopt;
        case 'd':
            return count <= 2 ? std::optional(digits(time.tm_mday)) : std::nullopt;
        case 'H':
            return count <= 2 ? std::optional(digits(time.tm_hour)) : std::nullopt;
        case 'm':
            return count <= 2 ? std::optional(digits(time.tm_min)) : std::nullopt;
        case 's':
            return count <= 2 ? std::optional(digits(time.tm_sec)) : std::nullopt;
        case 'S':
            return count <= 3 ? std::optional(digits(milliseconds)) : std::nullopt;
        default:
            return std::nullopt;
    }
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// SimpleDateFormat without quotes.
std::optional<std::string> formatUnquoted(std::string_view pattern, std::timespec moment) {
    std::tm time{};
    if (localtime_r(&moment.tv_sec, &time) == nullptr) {
        return std::nullopt;
    }
    std::string date;
    for (std::size_t at = 0; at < pattern.size();) {
        const char c = pattern[at];
        if (!isLetter(c)) {
            date += c;
            ++at;
            continue;
        }
        const std::size_t end = std::min(pattern.find_first_not_of(c, at), pattern.size());
        const auto field = dateField(c, end - at, time, moment.tv_nsec / 1'000'000);
        if (!field) {
            return std::nullopt;
        }
        date += *field;
        at = end;
    }
    return date;
}

bool isConverterCharacter(char c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

bool holdsSubstitution(std::string_view value) {
    return contains(value, "${");
}

}  // namespace

void appendOrSayOnce(const LogFile& file, std::string_view line, bool& saidOnce) {
    try {
        file.append(line);
    } catch (const std::runtime_error& failure) {
        // The other appenders still get the line. A unit's journal takes the standard error.
        if (!saidOnce) {
            saidOnce = true;
            const std::string notice =
                fmt::format("trelvon: cannot write the log, whose lines are lost: {}\n", failure.what());
            std::fputs(notice.c_str(), stderr);  // which, unlike fmt::print, cannot throw
        }
    }
}

std::optional<std::string> DirectLog::formatDate(std::string_view pattern, std::timespec moment) {
    std::string date;
    bool quoted = false;
    for (const std::string& piece : splitKeepingEmpty(pattern, '\'')) {
        if (quoted) {
            date += piece;
        } else if (const auto formatted = formatUnquoted(piece, moment)) {
            date += *formatted;
        } else {
            return std::nullopt;
        }
        quoted = !quoted;
    }
    return date;
}

namespace {

// A PatternLayout's conversion pattern, as log4cxx parses it; nothing for a conversion that is not ours.
template <typename Field>
std::optional<std::vector<Field>> parseLayout(std::string_view pattern) {
    if (pattern.find('\\') != std::string_view::npos) {
        return std::nullopt;  // log4cxx would read escapes in it
    }
    std::vector<Field> fields;
    std::string literal;
    const auto flush = [&] {
        if (!literal.empty()) {
            Field text;
            text.text = std::exchange(literal, {});
            fields.push_back(std::move(text));
        }
    };
    for (std::size_t at = 0; at < pattern.size();) {
        if (pattern[at] != '%' || at + 1 == pattern.size()) {
            literal += pattern[at++];
            continue;
        }
        if (pattern[at + 1] == '%') {
            literal += '%';
            at += 2;
            continue;
        }
        flush();
        Field field;
        ++at;
        if (pattern[at] == '-') {
            field.leftAligned = true;
            ++at;
        }
        const auto number = [&] {
            std::size_t value = 0;
            for (; at < pattern.size() && pattern[at] >= '0' && pattern[at] <= '9' && value < 10000; ++at) {
                value = value * 10 + (pattern[at] - '0');
            }
            return value;
        };
        field.minimum = number();
        if (at < pattern.size() && pattern[at] == '.') {
            ++at;
            if (at == pattern.size() || pattern[at] < '0' || pattern[at] > '9') {
                return std::nullopt;
            }
            field.maximum = number();
            if (field.maximum == 0) {
                return std::nullopt;
            }
        }
        const std::size_t nameEnd =
            std::min(static_cast<std::size_t>(
                         std::find_if_not(pattern.begin() + at, pattern.end(), isConverterCharacter) - pattern.begin()),
                     pattern.size());
        const std::string_view name = pattern.substr(at, nameEnd - at);
        at = nameEnd;
        if (name.size() != 1 || !contains("dpcmn", name)) {
            return std::nullopt;
        }
        field.conversion = name[0];
        if (at < pattern.size() && pattern[at] == '{') {
            const std::size_t close = pattern.find('}', at);
            if (field.conversion != 'd' || close == std::string_view::npos) {
                return std::nullopt;
            }
            field.text = pattern.substr(at + 1, close - at - 1);
            at = close + 1;
            // Not the names of log4cxx's own formats, nor strftime's, nor a time zone.
            if ((at < pattern.size() && pattern[at] == '{') || field.text.empty() ||
                field.text.find_first_of("'%") != std::string::npos || !formatUnquoted(field.text, {})) {
                return std::nullopt;
            }
        } else if (field.conversion == 'd') {
            field.text = "yyyy-MM-dd HH:mm:ss,SSS";  // log4cxx's ISO 8601
        }
        fields.push_back(std::move(field));
    }
    flush();
    return fields;
}

struct Reader {
    const Properties& file;

    std::optional<std::string> value(const std::string& key) const {
        auto found = file.find(key);
        if (found) {
            // As the log4cxx path reads it: the variable is the program's, and any other log4cxx's.
            *found = replaceAll(*found, "${TRELVON_ROOT}", systemPath(""));
        }
        return found;
    }
};

}  // namespace

std::optional<DirectLog> DirectLog::read(const Properties& file) {
    DirectLog log;
    const Reader reader{file};
    // Appenders are read only as a logger names them, as log4cxx reads them.
    std::vector<std::string> named;
    const auto readLogger = [&](std::string_view value, LoggerSettings& logger, bool isRoot) {
        const std::vector<std::string> tokens = split(value, ',');
        std::size_t first = 0;
        if (!value.starts_with(',') && !value.empty() && !tokens.empty()) {
            first = 1;
            const std::string level = trim(tokens[0]);
            if (!isRoot && (equalsIgnoreCase(level, "INHERITED") || equalsIgnoreCase(level, "NULL"))) {
                logger.level.reset();
            } else if (const auto number = levelNamed(level)) {
                logger.level = number;
            } else {
                return false;
            }
        }
        for (std::size_t token = first; token < tokens.size(); ++token) {
            if (const std::string name = trim(tokens[token]); !name.empty()) {
                if (std::ranges::find(logger.appenders, name) == logger.appenders.end()) {
                    logger.appenders.push_back(name);
                }
                named.push_back(name);
            }
        }
        return true;
    };

    log.root_.level = levelNumbers[0];
    constexpr std::string_view loggerPrefix = "log4j.logger.";
    constexpr std::string_view additivityPrefix = "log4j.additivity.";
    for (const auto& [key, raw] : file.entries()) {
        const std::string value = *reader.value(key);
        if (holdsSubstitution(value)) {
            return std::nullopt;
        }
        if (key == "log4j.rootLogger") {
            if (!readLogger(value, log.root_, true)) {
                return std::nullopt;
            }
        } else if (key.starts_with(loggerPrefix) && key.size() > loggerPrefix.size()) {
            if (!readLogger(value, log.loggers_[key.substr(loggerPrefix.size())], false)) {
                return std::nullopt;
            }
        } else if (key == "log4j.threshold") {
            const auto number = levelNamed(value);
            if (!number) {
                return std::nullopt;
            }
            log.threshold_ = *number;
        } else if (!key.starts_with(additivityPrefix) && !key.starts_with("log4j.appender.")) {
            return std::nullopt;
        }
    }
    for (auto& [name, logger] : log.loggers_) {
        if (const auto additivity = reader.value(std::string(additivityPrefix) + name)) {
            logger.additive = !equalsIgnoreCase(trim(*additivity), "false");
        }
    }

    for (const std::string& name : named) {
        if (log.appenders_.contains(name)) {
            continue;
        }
        const std::string prefix = "log4j.appender." + name;
        const std::string className = trim(reader.value(prefix).value_or(""));
        if (!className.ends_with("FileAppender") ||
            trim(reader.value(prefix + ".layout").value_or("")) != "org.apache.log4j.PatternLayout") {
            return std::nullopt;
        }
        Appender appender;
        appender.file.folderAccount = "trelvon";  // the package's folder for the logs is this account's
        appender.threshold = all;
        std::string datePattern = className.ends_with("DailyRollingFileAppender") ? "'.'yyyy-MM-dd" : "";
        std::string maxSize = className.ends_with("RollingFileAppender") && datePattern.empty() ? "10MB" : "";
        std::string conversionPattern = "%m%n";
        for (const auto& [key, raw] : file.entries()) {
            if (!key.starts_with(prefix + ".")) {
                continue;
            }
            const std::string option = key.substr(prefix.size() + 1);
            const std::string value = *reader.value(key);
            if (option.starts_with("layout.")) {
                if (equalsIgnoreCase(option.substr(7), "ConversionPattern")) {
                    conversionPattern = value;
                }
            } else if (toLower(option).starts_with("filter") || toLower(option).starts_with("errorhandler")) {
                return std::nullopt;
            } else if (contains(option, ".") || option == "layout") {
                // log4cxx passes these over.
            } else if (equalsIgnoreCase(option, "File")) {
                appender.file.path = trim(value);
            } else if (equalsIgnoreCase(option, "DatePattern")) {
                datePattern = trim(value);
            } else if (equalsIgnoreCase(option, "MaxFileSize")) {
                maxSize = value;
            } else if (equalsIgnoreCase(option, "MaxBackupIndex")) {
                appender.file.backups = std::max(parseInt(trim(value)).value_or(1), 0);
            } else if (equalsIgnoreCase(option, "Threshold")) {
                const auto number = levelNamed(value);
                if (!number) {
                    return std::nullopt;
                }
                appender.threshold = *number;
            }
        }
        auto layout = parseLayout<Field>(conversionPattern);
        if (!layout || (!datePattern.empty() && !formatDate(datePattern, {}))) {
            return std::nullopt;
        }
        appender.layout = std::move(*layout);
        if (!datePattern.empty()) {
            appender.file.periodSuffix = [datePattern](std::time_t moment) {
                return formatDate(datePattern, {.tv_sec = moment, .tv_nsec = 0}).value_or("");
            };
        }
        if (!maxSize.empty()) {
            const auto size = fileSize(maxSize);
            if (!size) {
                return std::nullopt;
            }
            appender.file.maxSize = *size;
        }
        log.appenders_.emplace(name, std::move(appender));
    }
    return log;
}

std::string DirectLog::format(const Appender& appender, std::string_view logger, LogLevel level,
                              std::string_view message, std::timespec moment) const {
    std::string line;
    for (const Field& field : appender.layout) {
        const std::size_t start = line.size();
        switch (field.conversion) {
            case 0:
                line += field.text;
                break;
            case 'd':
                line += formatUnquoted(field.text, moment).value_or("");
                break;
            case 'p':
                line += levelNames[static_cast<int>(level)];
                break;
            case 'c':
                line += logger;
                break;
            case 'm':
                line += message;
                break;
            case 'n':
                line += '\n';
                break;
        }
        const std::size_t length = line.size() - start;
        if (field.maximum > 0 && length > field.maximum) {
            line.erase(start, length - field.maximum);
        } else if (length < field.minimum) {
            line.insert(field.leftAligned ? line.size() : start, field.minimum - length, ' ');
        }
    }
    return line;
}

void DirectLog::write(std::string_view logger, LogLevel level, std::string_view message, std::timespec moment) {
    const int severity = levelNumbers[static_cast<int>(level)];
    if (severity < threshold_) {
        return;
    }
    // The logger and those above it, nearest first: "a.b.c", "a.b", "a", then the root.
    std::vector<LoggerSettings*> chain;
    for (std::string_view name = logger;;) {
        if (const auto found = loggers_.find(name); found != loggers_.end()) {
            chain.push_back(&found->second);
        }
        const std::size_t dot = name.rfind('.');
        if (dot == std::string_view::npos) {
            break;
        }
        name = name.substr(0, dot);
    }
    chain.push_back(&root_);
    const auto level_ = std::ranges::find_if(chain, [](const LoggerSettings* each) { return each->level.has_value(); });
    if (severity < *(*level_)->level) {
        return;
    }
    for (const LoggerSettings* each : chain) {
        for (const std::string& name : each->appenders) {
            Appender& appender = appenders_.at(name);
            if (severity < appender.threshold) {
                continue;
            }
            appendOrSayOnce(appender.file, format(appender, logger, level, message, moment), appender.reportedFailure);
        }
        if (!each->additive) {
            break;
        }
    }
}

}  // namespace trelvon
