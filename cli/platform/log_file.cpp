#include "platform/log_file.h"

#include "platform/files.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace trelvon {
namespace {

constexpr uid_t root = 0;

// The log's folder, open, and the file's name in it. Every step names the file relative to the folder's descriptor,
// so all of them act on the one folder that was opened, whatever is renamed meanwhile.
struct Folder {
    Folder(const LogFile& log, const std::filesystem::path& file);

    std::string path;
    std::string fileName;
    Descriptor descriptor;
    struct stat status{};
};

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

// Renaming and removing take the link, never what it names.
void shiftBackups(const LogFile& log, const Folder& folder) {
    const auto name = [&](int age) { return age == 0 ? folder.fileName : fmt::format("{}.{}", folder.fileName, age); };
    unlinkat(folder.descriptor.get(), name(log.backups).c_str(), 0);
    for (int age = log.backups; age > 0; --age) {
        renameat(folder.descriptor.get(), name(age - 1).c_str(), folder.descriptor.get(), name(age).c_str());
    }
}

void rollOverWhenDue(const LogFile& log, const Folder& folder) {
    struct stat status{};
    const auto due = [&] {
        return fstatat(folder.descriptor.get(), folder.fileName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
               isDue(log, status);
    };
    if (!due()) {
        return;
    }
    const DirectoryLock lock(folder.path);
    if (!due()) {
        return;  // another process was first
    }
    if (log.periodSuffix) {
        const std::string rolled = folder.fileName + log.periodSuffix(status.st_mtime);
        renameat(folder.descriptor.get(), folder.fileName.c_str(), folder.descriptor.get(), rolled.c_str());
    } else {
        shiftBackups(log, folder);
    }
}

// Whom the folder goes to when this process makes it; nothing when it stays its own.
std::optional<std::pair<uid_t, gid_t>> folderOwner(const LogFile& log) {
    if (geteuid() != root || log.folderAccount.empty()) {
        return std::nullopt;
    }
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwnam_r(log.folderAccount.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        return std::nullopt;
    }
    return std::pair{found->pw_uid, found->pw_gid};
}

// Those above the folder are 755 whatever the umask, so that every writer reaches it.
void makeFoldersAbove(const std::filesystem::path& folder) {
    const std::filesystem::path above = folder.parent_path();
    if (above == folder || std::filesystem::exists(above)) {
        return;
    }
    makeFoldersAbove(above);
    if (mkdir(above.c_str(), 0755) == 0) {
        chmod(above.c_str(), 0755);
    } else if (errno != EEXIST) {
        throwSystemError(above.native());
    }
}

// As the package makes it: mode 750 whatever the umask, and the account's that runs the services.
void makeFolder(const LogFile& log, const std::string& path) {
    makeFoldersAbove(path);
    if (mkdir(path.c_str(), 0750) != 0) {
        if (errno == EEXIST) {
            return;  // another process was first
        }
        throwSystemError(path);
    }
    const Descriptor made(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!made || fchmod(made.get(), 0750) != 0) {
        throwSystemError(path);
    }
    if (const auto owner = folderOwner(log); owner && fchown(made.get(), owner->first, owner->second) != 0) {
        throwSystemError(path);
    }
}

std::filesystem::path absolutePath(const std::string& path) {
    if (path.find('\0') != std::string::npos) {
        throw std::runtime_error("the log's file name holds a NUL character");
    }
    return std::filesystem::absolute(path);
}

int openOrMake(const LogFile& log, const std::string& path) {
    const auto open = [&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); };
    const int descriptor = open();
    if (descriptor >= 0 || errno != ENOENT) {
        return descriptor;
    }
    makeFolder(log, path);
    return open();
}

Folder::Folder(const LogFile& log, const std::filesystem::path& file)
    : path(file.parent_path()), fileName(file.filename()), descriptor(openOrMake(log, path)) {
    if (!descriptor || fstat(descriptor.get(), &status) != 0) {
        throwSystemError(log.path);
    }
}

// A FIFO would hold the process up, were it not opened without waiting; a link is not followed.
constexpr int appending = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
// Whatever the umask of the process that makes the file, as the others must write it too.
constexpr mode_t sharedMode = 0660;

// Root, the account that runs the services and whoever else may write the folder all write one file, whichever of
// them makes it. So it gets the folder's group, as far as this process may give it that, and that group may write it;
// one that root makes goes to the folder's owner, who then writes it whatever group an operator gave the folder. This
// is done under the folder's lock, for which a writer that finds the file not yet shared waits.
int createShared(const Folder& folder) {
    const DirectoryLock lock(folder.path);
    const int folderDescriptor = folder.descriptor.get();
    const int file = openat(folderDescriptor, folder.fileName.c_str(), appending | O_CREAT | O_EXCL, sharedMode);
    if (file < 0) {
        return errno == EEXIST ? openat(folderDescriptor, folder.fileName.c_str(), appending) : -1;
    }
    fchmod(file, sharedMode);
    const uid_t owner = geteuid() == root ? folder.status.st_uid : static_cast<uid_t>(-1);
    // A process that may not give it that group leaves it in its own, which the mode lets write it.
    [[maybe_unused]] const bool shared = fchown(file, owner, folder.status.st_gid) == 0;
    return file;
}

int openToAppend(const Folder& folder) {
    const int file = openat(folder.descriptor.get(), folder.fileName.c_str(), appending);
    if (file >= 0 || (errno != ENOENT && errno != EACCES)) {
        return file;
    }
    if (errno == ENOENT) {
        return createShared(folder);
    }
    try {
        const DirectoryLock lock(folder.path);
        return openat(folder.descriptor.get(), folder.fileName.c_str(), appending);
    } catch (const std::runtime_error&) {
        errno = EACCES;  // the file's own failure, not the folder's
        return -1;
    }
}

// What keeps a line out of the file, if anything does. Whoever may write the folder can rename into it a file that
// it may not write, or give a name there to one, so only a file of the folder's alone is written.
const char* refusal(const Folder& folder, const struct stat& file) {
    if (!S_ISREG(file.st_mode)) {
        return "not a regular file";
    }
    if (file.st_nlink != 1) {
        return "a file with another name elsewhere";
    }
    if (file.st_uid != root && file.st_uid != folder.status.st_uid && file.st_uid != geteuid()) {
        return "a file of an account that owns neither the folder nor this process";
    }
    return nullptr;
}

}  // namespace

void LogFile::append(std::string_view line) const {
    const Folder folder(*this, absolutePath(path));
    rollOverWhenDue(*this, folder);
    const Descriptor file(openToAppend(folder));
    if (!file) {
        if (errno == ELOOP || errno == ENXIO || errno == EISDIR) {
            throw std::runtime_error(fmt::format("{}: a link or not a regular file, which is not written", path));
        }
        throwSystemError(path);
    }
    struct stat status{};
    if (fstat(file.get(), &status) != 0) {
        throwSystemError(path);
    }
    if (const char* reason = refusal(folder, status)) {
        throw std::runtime_error(fmt::format("{}: {}, which is not written", path, reason));
    }
    if (!file.writeAll(line)) {
        throwSystemError(path);
    }
}

}  // namespace trelvon
