#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace trelvon {

// A log file that several processes write and roll over. It is opened for each line, so none of them is left writing
// to a file that another has renamed.
struct LogFile {
    std::string path;
    // Rolling by time: the suffix of the period in which a moment lies, such as ".2026-03-01".
    std::function<std::string(std::time_t)> periodSuffix;
    // Rolling by size, unless 0: a full file becomes path.1, that one path.2, and so on.
    std::int64_t maxSize = 0;
    int backups = 1;

    // Makes the directory when it is missing. A file that it makes is mode 660 whatever the umask, and has the
    // directory's group as far as this process may give it that. Throws std::runtime_error.
    void append(std::string_view line) const;
};

}  // namespace trelvon
