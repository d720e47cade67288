#pragma once

#include "platform/log_direct.h"
#include "platform/on_demand.h"
#include "platform/properties.h"

#include <string>

namespace trelvon {

// "log4cxx", for the settings that DirectLog does not know. For one thread at a time.
struct Log4cxxEntryPoints {
    static constexpr std::string_view kind = "log4cxx";
    // False when nothing can be logged with these settings.
    bool (*configure)(const Properties& file);
    void (*write)(const std::string& logger, LogLevel level, const std::string& message);
    // Takes log4cxx's loggers down, before the process's static objects go.
    void (*stop)();
};

}  // namespace trelvon
