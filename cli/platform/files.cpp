#include "platform/files.h"

#include "platform/peers_of_a_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace trelvon {
namespace {

bool holdsNul(const std::string& path) {
    return path.find('\0') != std::string::npos;
}

// The system would cut the path at a NUL and so reach another file.
const char* checked(const std::string& path) {
    if (holdsNul(path)) {
        throw std::runtime_error("a file name holds a NUL character");
    }
    return path.c_str();
}

constexpr std::string_view temporaryMark = ".tmp";

// The name of a temporary file: the path, the mark, the process and a serial number, as in 1001.xml.tmp4242-7.
bool isTemporaryName(std::string_view name) {
    const auto mark = name.rfind(temporaryMark);
    if (mark == std::string_view::npos || mark == 0) {
        return false;
    }
    const std::string_view suffix = name.substr(mark + temporaryMark.size());
    const auto dash = suffix.find('-');
    const auto isNumber = [](std::string_view digits) {
        return !digits.empty() && std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash != std::string_view::npos && isNumber(suffix.substr(0, dash)) && isNumber(suffix.substr(dash + 1));
}

// Never takes over a file that is there: a crashed process may have left one under the same name.
Descriptor createTemporary(const std::string& path, mode_t mode, std::string& temporaryPath) {
    static std::atomic<unsigned> serial;
    for (;;) {
        temporaryPath = fmt::format("{}{}{}-{}", path, temporaryMark, getpid(), serial++);
        const int file = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (file >= 0) {
            return Descriptor(file);
        }
        if (errno != EEXIST) {
            throwSystemError(path);
        }
    }
}

void copyOwnerAndMode(const struct stat& from, const Descriptor& to) {
    // Only root may give a file away; anybody may hand it to a group of their own.
    constexpr auto sameOwner = static_cast<uid_t>(-1);
    for (const uid_t owner : {from.st_uid, sameOwner}) {
        if (fchown(to.get(), owner, from.st_gid) == 0) {
            break;
        }
    }
    fchmod(to.get(), from.st_mode & ACCESSPERMS);
}

}  // namespace

std::string systemPath(std::string_view fixedPath) {
    const char* root = std::getenv("TRELVON_ROOT");
    return std::string(root != nullptr ? root : "").append(fixedPath);
}

std::string readFile(const std::string& path) {
    const Descriptor file(open(checked(path), O_RDONLY | O_CLOEXEC));
    if (!file) {
        throwSystemError(path);
    }
    std::string content;
    char block[16384];
    while (const ssize_t size = read(file.get(), block, sizeof block)) {
        if (size > 0) {
            content.append(block, size);
        } else if (errno != EINTR) {
            throwSystemError(path);
        }
    }
    return content;
}

bool fileExists(const std::string& path) {
    return !holdsNul(path) && access(path.c_str(), F_OK) == 0;
}

void replaceFile(const std::string& path, std::string_view content) {
    struct stat old{};
    const bool replacing = stat(checked(path), &old) == 0;
    std::string temporaryPath;
    const Descriptor file = createTemporary(path, replacing ? 0600 : 0644, temporaryPath);
    if (replacing) {
        copyOwnerAndMode(old, file);
    }
    if (!file.writeAll(content) || fsync(file.get()) != 0 || rename(temporaryPath.c_str(), path.c_str()) != 0) {
        const int failure = errno;
        unlink(temporaryPath.c_str());
        errno = failure;
        throwSystemError(path);
    }
}

bool removeFile(const std::string& path) {
    if (unlink(checked(path)) == 0) {
        return true;
    }
    if (errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG) {
        throwSystemError(path);
    }
    return false;
}

// A write lists the directory, so this is kept to one pass of the system's listing.
void removeLeftTemporaries(const std::string& directory) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(checked(directory)), closedir);
    if (!listing) {
        return;  // What cannot be listed or removed now goes at a later write.
    }
    while (const dirent* entry = readdir(listing.get())) {
        if (entry->d_type != DT_DIR && isTemporaryName(entry->d_name)) {
            unlinkat(dirfd(listing.get()), entry->d_name, 0);
        }
    }
}

DirectoryLock::DirectoryLock(const std::string& directory, std::chrono::milliseconds patience, int stop)
    : directory_(open(checked(directory), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (!directory_) {
        throwSystemError(directory);
    }
    using Clock = std::chrono::steady_clock;
    constexpr int lookEveryMilliseconds = 50;
    const Clock::time_point deadline = Clock::now() + patience;
    PeersOfACommand* const peers = PeersOfACommand::current();
    const bool heldBefore = peers != nullptr && peers->heldFolders.contains(directory);
    while (flock(directory_.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            throwSystemError(directory);
        }
        if (heldBefore) {
            throw std::runtime_error(
                fmt::format("{} was still locked earlier in this command, and is not waited for again", directory));
        }
        pollfd notice{.fd = stop, .events = POLLIN};
        if (poll(&notice, 1, lookEveryMilliseconds) > 0 && (notice.revents & POLLIN) != 0) {
            throw std::runtime_error(fmt::format("{} is locked, and this process was asked to stop", directory));
        }
        if (Clock::now() >= deadline) {
            if (peers != nullptr) {
                peers->heldFolders.insert(directory);
            }
            throw std::runtime_error(fmt::format("{} is still locked after {} ms", directory, patience.count()));
        }
    }
}

// Closing is not enough while a child that another thread is starting still holds a copy of the descriptor.
DirectoryLock::~DirectoryLock() {
    flock(directory_.get(), LOCK_UN);
}

}  // namespace trelvon
