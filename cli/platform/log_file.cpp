#include "platform/log_file.h"

#include "platform/descriptor.h"

#include <endian.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <grp.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <type_traits>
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

// The folder's lock, if nobody holds it. Whoever may open the folder may hold its lock, a reader of the logs
// included, so no writer ever waits for it: a writer that finds it held leaves the roll over to its holder, or to a
// later line.
class RollOverLock {
public:
    explicit RollOverLock(const Folder& folder)
        : folder_(folder.descriptor.get()), held_(flock(folder_, LOCK_EX | LOCK_NB) == 0) {}
    RollOverLock(const RollOverLock&) = delete;
    RollOverLock& operator=(const RollOverLock&) = delete;
    // The descriptor is closed only with the folder, and a child that another thread is starting may hold a copy.
    ~RollOverLock() {
        if (held_) {
            flock(folder_, LOCK_UN);
        }
    }

    explicit operator bool() const { return held_; }

private:
    int folder_;
    bool held_;
};

// Renaming and removing take the link, never what it names.
void shiftBackups(const LogFile& log, const Folder& folder) {
    const auto name = [&](int age) { return age == 0 ? folder.fileName : fmt::format("{}.{}", folder.fileName, age); };
    unlinkat(folder.descriptor.get(), name(log.backups).c_str(), 0);
    for (int age = log.backups; age > 0; --age) {
        renameat(folder.descriptor.get(), name(age - 1).c_str(), folder.descriptor.get(), name(age).c_str());
    }
}

// Renames the log of a past period without a lock: of two writers that both found it due, the one that comes second
// finds the period's name taken, and leaves the new log where it is.
void rollOverPeriod(const Folder& folder, const std::string& rolled) {
    const int at = folder.descriptor.get();
    if (renameat2(at, folder.fileName.c_str(), at, rolled.c_str(), RENAME_NOREPLACE) == 0 || errno != EINVAL) {
        return;
    }
    // A file system that cannot rename so
    if (const RollOverLock lock(folder); lock && faccessat(at, rolled.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0) {
        renameat(at, folder.fileName.c_str(), at, rolled.c_str());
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
    if (log.periodSuffix) {
        rollOverPeriod(folder, folder.fileName + log.periodSuffix(status.st_mtime));
        return;
    }
    if (const RollOverLock lock(folder); lock && due()) {  // unless another process was first
        shiftBackups(log, folder);
    }
}

// An entry of an access ACL: ACL_USER_OBJ, ACL_USER, ACL_GROUP_OBJ, ACL_GROUP, ACL_MASK or ACL_OTHER, the account or
// group that it names, and ACL_READ, ACL_WRITE and ACL_EXECUTE.
struct AclEntry {
    unsigned tag;
    unsigned id;
    unsigned permissions;
};

// The folder's access ACL, such as one that lets an operator or a service write it, or the three entries that its mode
// makes where it has none. Nothing where it cannot be read, or is not understood.
std::optional<std::vector<AclEntry>> accessAcl(const Folder& folder) {
    const mode_t mode = folder.status.st_mode;
    const int at = folder.descriptor.get();
    const char* const name = "system.posix_acl_access";
    const ssize_t size = fgetxattr(at, name, nullptr, 0);
    if (size < 0) {
        if (errno != ENODATA && errno != ENOTSUP) {
            return std::nullopt;
        }
        constexpr auto noId = static_cast<unsigned>(ACL_UNDEFINED_ID);
        return std::vector<AclEntry>{{ACL_USER_OBJ, noId, (mode >> 6) & 7u},
                                     {ACL_GROUP_OBJ, noId, (mode >> 3) & 7u},
                                     {ACL_OTHER, noId, mode & 7u}};
    }
    std::vector<char> acl(size);
    if (fgetxattr(at, name, acl.data(), acl.size()) != size || acl.size() < sizeof(posix_acl_xattr_header) ||
        (acl.size() - sizeof(posix_acl_xattr_header)) % sizeof(posix_acl_xattr_entry) != 0) {
        return std::nullopt;
    }
    posix_acl_xattr_header header{};
    std::memcpy(&header, acl.data(), sizeof header);
    if (le32toh(header.a_version) != POSIX_ACL_XATTR_VERSION) {
        return std::nullopt;
    }
    std::vector<AclEntry> entries;
    for (std::size_t offset = sizeof header; offset < acl.size(); offset += sizeof(posix_acl_xattr_entry)) {
        posix_acl_xattr_entry entry{};
        std::memcpy(&entry, acl.data() + offset, sizeof entry);
        entries.push_back({le16toh(entry.e_tag), le32toh(entry.e_id), le16toh(entry.e_perm)});
    }
    return entries;
}

// Whether the folder's own group may write the folder. Where the folder has an access ACL, the group bits of its mode
// are the ACL's mask, the most that any named entry gets; what the group itself gets is its own entry, and a named
// entry for that group, within the mask. An ACL that cannot be read lets the group write nothing.
bool groupWritesFolder(const Folder& folder) {
    if ((folder.status.st_mode & S_IWGRP) == 0) {
        return false;
    }
    const auto acl = accessAcl(folder);
    return acl && std::ranges::any_of(*acl, [&](const AclEntry& entry) {
               const bool theGroups =
                   entry.tag == ACL_GROUP_OBJ || (entry.tag == ACL_GROUP && entry.id == folder.status.st_gid);
               return theGroups && (entry.permissions & ACL_WRITE) != 0;
           });
}

// An account as the system's name service has it, with every group of its.
struct Account {
    uid_t id;
    gid_t group;
    std::vector<gid_t> groups;
};

std::optional<Account> lookUpAccount(const std::string& name) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (name.empty() || getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        return std::nullopt;
    }
    Account account{found->pw_uid, found->pw_gid, std::vector<gid_t>(16)};
    for (;;) {
        int count = static_cast<int>(account.groups.size());
        const int listed = getgrouplist(found->pw_name, found->pw_gid, account.groups.data(), &count);
        account.groups.resize(count);
        if (listed >= 0 || account.groups.size() > 1 << 16) {
            return account;
        }
    }
}

// Whether the account may make, rename and remove names in the folder, as the kernel decides from its mode and ACL:
// as its owner by the owner's entry; else by a named entry for the account, within the mask; else by an entry of one
// of its groups, the folder's own or a named one, within the mask, if it is in any; else by the entry of all others.
bool mayWriteFolder(const Folder& folder, const Account& account) {
    const auto acl = accessAcl(folder);
    if (!acl) {
        return false;
    }
    constexpr unsigned wanted = ACL_WRITE | ACL_EXECUTE;
    const auto grants = [&](unsigned permissions) { return (permissions & wanted) == wanted; };
    unsigned mask = 7;
    for (const AclEntry& entry : *acl) {
        if (entry.tag == ACL_MASK) {
            mask = entry.permissions;
        }
    }
    const auto find = [&](unsigned tag, auto matches) {
        return std::ranges::find_if(*acl, [&](const AclEntry& entry) { return entry.tag == tag && matches(entry); });
    };
    if (account.id == folder.status.st_uid) {
        const auto owner = find(ACL_USER_OBJ, [](const AclEntry&) { return true; });
        return owner != acl->end() && grants(owner->permissions);
    }
    if (const auto named = find(ACL_USER, [&](const AclEntry& entry) { return entry.id == account.id; });
        named != acl->end()) {
        return grants(named->permissions & mask);
    }
    const auto isMember = [&](gid_t group) { return std::ranges::find(account.groups, group) != account.groups.end(); };
    bool inAGroup = false;
    for (const AclEntry& entry : *acl) {
        if ((entry.tag == ACL_GROUP_OBJ && isMember(folder.status.st_gid)) ||
            (entry.tag == ACL_GROUP && isMember(entry.id))) {
            inAGroup = true;
            if (grants(entry.permissions & mask)) {
                return true;
            }
        }
    }
    const auto others = find(ACL_OTHER, [](const AclEntry&) { return true; });
    return !inAGroup && others != acl->end() && grants(others->permissions);
}

// The account that runs the services, where it writes the folder by another entry than the owner's or the folder's
// own group's, such as an operator's `setfacl -m u:trelvon:rwx` or `g:trelvon:rwx` on a folder of root's: neither the
// folder's owner nor its group then lets it write a log that root makes, unless the log is its.
std::optional<uid_t> writerByAnotherEntry(const LogFile& log, const Folder& folder) {
    const auto services = lookUpAccount(log.folderAccount);
    if (!services || services->id == folder.status.st_uid || !mayWriteFolder(folder, *services)) {
        return std::nullopt;
    }
    const bool inTheFoldersGroup = std::ranges::find(services->groups, folder.status.st_gid) != services->groups.end();
    if (inTheFoldersGroup && groupWritesFolder(folder)) {
        return std::nullopt;
    }
    return services->id;
}

// Whom the folder goes to when this process makes it; nothing when it stays its own.
std::optional<std::pair<uid_t, gid_t>> folderOwner(const LogFile& log) {
    if (geteuid() != root) {
        return std::nullopt;
    }
    const auto account = lookUpAccount(log.folderAccount);
    return account ? std::optional{std::pair{account->id, account->group}} : std::nullopt;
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
// Those of the folder's group write the logs only where they may write the folder too: a group that an operator
// gives the folder for its readers, such as adm, reads them and nothing more, whoever else an ACL lets write it.
mode_t sharedMode(const Folder& folder) {
    return groupWritesFolder(folder) ? 0660 : 0640;
}

// Whether a log that this process made would keep out the account that runs the services, where that may write the
// folder, and so make the log itself: a process of another account than root's and the services', such as an
// operator's of a group that writes the folder, may not give the log to the services' account, nor to a group of its.
bool keepsTheServicesOut(const LogFile& log, const Folder& folder, int file) {
    if (geteuid() == root) {
        return false;
    }
    const auto services = lookUpAccount(log.folderAccount);
    if (!services || services->id == geteuid() || !mayWriteFolder(folder, *services)) {
        return false;
    }
    struct stat status{};
    const bool inItsGroup =
        fstat(file, &status) == 0 && std::ranges::find(services->groups, status.st_gid) != services->groups.end();
    return !inItsGroup || (status.st_mode & S_IWGRP) == 0;
}

// A log is made under a name of its own, shared, and only then given the log's name, unless another writer was
// first: no writer ever finds it half made, so none waits for another, nor for a lock that another account can hold.
//
// Root, the account that runs the services and whoever else may write the folder all write one file, whichever of
// them makes it. So it gets the folder's group, as far as this process may give it that; one that root makes goes to
// the folder's owner, who then writes it whatever group an operator gave the folder, or to the account that runs the
// services where that writes the folder by an entry of its own: the log is then that account's whichever of the two
// made it, and the folder's group only reads it, as no group is given a log to write that it may not write the folder.
int createShared(const LogFile& log, const Folder& folder) {
    static std::atomic<unsigned> serial;
    const int at = folder.descriptor.get();
    std::string made;
    int file = -1;
    while (file < 0) {
        made = fmt::format("{}.tmp{}-{}", folder.fileName, getpid(), serial++);
        // Never one that another writer of the folder put there under that name.
        file = openat(at, made.c_str(), appending | O_CREAT | O_EXCL, 0600);
        if (file < 0 && errno != EEXIST) {
            return -1;
        }
    }
    const uid_t owner =
        geteuid() != root ? static_cast<uid_t>(-1) : writerByAnotherEntry(log, folder).value_or(folder.status.st_uid);
    // A process that may not give it that group leaves it in its own, which need not write the folder, and so only
    // reads the log.
    const bool foldersGroup = fchown(file, owner, folder.status.st_gid) == 0;
    fchmod(file, foldersGroup ? sharedMode(folder) : 0640);
    // Else the services would lose every line until the log is turned: it is left for them, or root, to make.
    if (keepsTheServicesOut(log, folder, file)) {
        unlinkat(at, made.c_str(), 0);
        close(file);
        throw std::runtime_error(
            fmt::format("{0}: missing, and left for root or {1} to make, as {1} could not write it were this "
                        "account to make it",
                        log.path, log.folderAccount));
    }
    if (renameat2(at, made.c_str(), at, folder.fileName.c_str(), RENAME_NOREPLACE) == 0) {
        return file;
    }
    // A file system that cannot rename so gives the log a second name for a moment.
    const bool placed = errno == EINVAL && linkat(at, made.c_str(), at, folder.fileName.c_str(), 0) == 0;
    const int failure = errno;
    unlinkat(at, made.c_str(), 0);
    if (placed) {
        return file;
    }
    close(file);
    errno = failure;
    return failure == EEXIST ? openat(at, folder.fileName.c_str(), appending) : -1;
}

int openToAppend(const LogFile& log, const Folder& folder) {
    const int file = openat(folder.descriptor.get(), folder.fileName.c_str(), appending);
    if (file >= 0 || errno != ENOENT) {
        return file;
    }
    return createShared(log, folder);
}

// Looks the account and the group up as the system's name service has them.
bool isMember(uid_t account, gid_t groupId) {
    std::vector<char> buffer(16384);
    const auto lookUp = [&](auto find, auto key, auto& entry) {
        for (;;) {
            std::remove_reference_t<decltype(entry)>* found = nullptr;
            const int failure = find(key, &entry, buffer.data(), buffer.size(), &found);
            if (failure != ERANGE || buffer.size() > 1 << 24) {
                return failure == 0 && found != nullptr;
            }
            buffer.resize(buffer.size() * 2);
        }
    };
    passwd user{};
    if (!lookUp(getpwuid_r, account, user)) {
        return false;
    }
    if (user.pw_gid == groupId) {
        return true;
    }
    const std::string name = user.pw_name;
    struct group members{};
    if (!lookUp(getgrgid_r, groupId, members)) {
        return false;
    }
    for (char** member = members.gr_mem; *member != nullptr; ++member) {
        if (name == *member) {
            return true;
        }
    }
    return false;
}

// A writer of the folder by its group, such as a service whose group an operator lets write a folder of root's: a
// log of the folder's group that this group may write, made by one of its members.
bool isOfTheWritingGroup(const Folder& folder, const struct stat& file) {
    const gid_t group = folder.status.st_gid;
    return file.st_gid == group && (file.st_mode & S_IWGRP) != 0 && groupWritesFolder(folder) &&
           isMember(file.st_uid, group);
}

// What keeps a line out of the file, if anything does. Whoever may write the folder can rename into it a file that
// it may not write, or give a name there to one, so only a file of the folder's writers alone is written: root, the
// folder's owner, this process, a member of a group that writes the folder, or the account that runs the services
// where it writes the folder by another entry, whose log that is.
const char* refusal(const LogFile& log, const Folder& folder, const struct stat& file) {
    if (!S_ISREG(file.st_mode)) {
        return "not a regular file";
    }
    if (file.st_nlink != 1) {
        return "a file with another name elsewhere";
    }
    if (file.st_uid != root && file.st_uid != folder.status.st_uid && file.st_uid != geteuid() &&
        !isOfTheWritingGroup(folder, file) && writerByAnotherEntry(log, folder) != file.st_uid) {
        return "a file of an account that owns neither the folder nor this process, nor writes the folder as its group "
               "or as the services' account";
    }
    return nullptr;
}

}  // namespace

void LogFile::append(std::string_view line) const {
    const Folder folder(*this, absolutePath(path));
    rollOverWhenDue(*this, folder);
    const Descriptor file(openToAppend(*this, folder));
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
    if (const char* reason = refusal(*this, folder, status)) {
        throw std::runtime_error(fmt::format("{}: {}, which is not written", path, reason));
    }
    if (!file.writeAll(line)) {
        throwSystemError(path);
    }
}

}  // namespace trelvon
