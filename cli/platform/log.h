#pragma once

#include "platform/secrets.h"

#include <fmt/core.h>

#include <string>
#include <utility>

namespace trelvon {

// Reads a log4j 1.2 property file. Until then, and when the file is missing or faulty, logging is silent.
// For the main thread to call: logging ends with the thread that configured it.
void configureLogging(const std::string& propertyFile);

// A named logger. Logging never throws, and hides the secrets of the thread's HiddenInLogs scopes. A message is
// written on one line, with its control characters escaped.
class Logger {
public:
    explicit Logger(std::string name) : name_(std::move(name)) {}

    template <typename... Args>
    void debug(fmt::format_string<Args...> format, Args&&... args) const {
        write(Level::debug, format, fmt::make_format_args(args...));
    }
    template <typename... Args>
    void info(fmt::format_string<Args...> format, Args&&... args) const {
        write(Level::info, format, fmt::make_format_args(args...));
    }
    template <typename... Args>
    void warn(fmt::format_string<Args...> format, Args&&... args) const {
        write(Level::warn, format, fmt::make_format_args(args...));
    }
    template <typename... Args>
    void error(fmt::format_string<Args...> format, Args&&... args) const {
        write(Level::error, format, fmt::make_format_args(args...));
    }

private:
    enum class Level { debug, info, warn, error };

    void write(Level level, fmt::string_view format, fmt::format_args args) const noexcept;

    std::string name_;
};

}  // namespace trelvon
