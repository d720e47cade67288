#include "platform/log_file.h"

#include "platform/files.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

constexpr int appending = O_WRONLY | O_APPEND | O_CLOEXEC;
// Whatever the umask of the process that makes the file, as the others must write it too.
constexpr mode_t sharedMode = 0660;

// Root, the account that runs the services and whoever else may write the folder all write one file, whichever of
// them makes it. So it gets the folder's group, as far as this process may give it that, and that group may write it.
// This is done under the folder's lock, for which a writer that finds the file not yet shared waits.
int createShared(const LogFile& log) {
    const std::string directory = directoryOf(log);
    const DirectoryLock lock(directory);
    const int file = open(log.path.c_str(), appending | O_CREAT | O_EXCL, sharedMode);
    if (file < 0) {
        return errno == EEXIST ? open(log.path.c_str(), appending) : -1;
    }
    fchmod(file, sharedMode);
    struct stat folder{};
    // A process that may not give it that group leaves it in its own, which the mode lets write it.
    [[maybe_unused]] const bool inTheFoldersGroup =
        stat(directory.c_str(), &folder) == 0 && fchown(file, -1, folder.st_gid) == 0;
    return file;
}

int openToAppend(const LogFile& log) {
    const int file = open(log.path.c_str(), appending);
    if (file >= 0 || (errno != ENOENT && errno != EACCES)) {
        return file;
    }
    if (errno == ENOENT) {
        return createShared(log);
    }
    try {
        const DirectoryLock lock(directoryOf(log));
        return open(log.path.c_str(), appending);
    } catch (const std::runtime_error&) {
        errno = EACCES;  // the file's own failure, not the folder's
        return -1;
    }
}

}  // namespace

void LogFile::append(std::string_view line) const {
    if (fileExists(path)) {
        rollOverWhenDue(*this);
    } else {
        std::filesystem::create_directories(directoryOf(*this));
    }
    const Descriptor file(openToAppend(*this));
    if (!file || !file.writeAll(line)) {
        throwSystemError(path);
    }
}

}  // namespace trelvon
