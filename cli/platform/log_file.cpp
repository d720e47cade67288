#include "platform/log_file.h"

#include "platform/files.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

namespace trelvon {
namespace {

std::string directoryOf(const LogFile& log) {
    return std::filesystem::absolute(log.path).parent_path();
}

bool isDue(const LogFile& log, const struct stat& status) {
    if (!S_ISREG(status.st_mode) || status.st_size == 0) {
        return false;
    }
    if (log.periodSuffix) {
        const std::time_t now = std::time(nullptr);
        return status.st_mtime < now && log.periodSuffix(status.st_mtime) != log.periodSuffix(now);
    }
    return log.maxSize > 0 && status.st_size >= log.maxSize;
}

void shiftBackups(const LogFile& log) {
    const auto name = [&](int age) { return age == 0 ? log.path : fmt::format("{}.{}", log.path, age); };
    std::remove(name(log.backups).c_str());
    for (int age = log.backups; age > 0; --age) {
        std::rename(name(age - 1).c_str(), name(age).c_str());
    }
}

void rollOverWhenDue(const LogFile& log) {
    struct stat status{};
    const auto due = [&] { return stat(log.path.c_str(), &status) == 0 && isDue(log, status); };
    if (!due()) {
        return;
    }
    const DirectoryLock lock(directoryOf(log));
    if (!due()) {
        return;  // another process was first
    }
    if (log.periodSuffix) {
        std::rename(log.path.c_str(), (log.path + log.periodSuffix(status.st_mtime)).c_str());
    } else {
        shiftBackups(log);
    }
}

}  // namespace

void LogFile::append(std::string_view line) const {
    if (fileExists(path)) {
        rollOverWhenDue(*this);
    } else {
        std::filesystem::create_directories(directoryOf(*this));
    }
    const Descriptor file(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (!file || !file.writeAll(line)) {
        throwSystemError(path);
    }
}

}  // namespace trelvon
