#include "platform/log.h"

#include "platform/files.h"
#include "platform/log_file.h"
#include "support.h"

#include <endian.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

namespace trelvon {
namespace {

using testing::ElementsAre;

constexpr uid_t root = 0;
// The account that runs the services, and one outside its group. Each is its own group.
constexpr uid_t serviceAccount = 4242;
constexpr uid_t otherAccount = 4343;
// A group that an operator gives the log's folder, of which the services' account is not a member.
constexpr gid_t operatorGroup = 4444;

// The log's folder as the package makes it: the service account's, mode 750.
struct PackagedLogFolder {
    PackagedLogFolder() {
        if (chmod(top.path().c_str(), 0711) != 0 || mkdir(folder.c_str(), 0750) != 0 ||
            chown(folder.c_str(), serviceAccount, serviceAccount) != 0) {
            throwSystemError(folder);
        }
    }

    const TemporaryDirectory top;
    const std::string folder = top / "zentrova";
    const std::string log = folder + "/trelvon.log";
};

// An entry of a folder's ACL for another account, or another group, as `setfacl -m u:op:rwx` or `g:trelvon:rwx` adds.
struct NamedEntry {
    unsigned tag;  // ACL_USER or ACL_GROUP
    unsigned id;
    unsigned permissions;
};

// Gives the folder an access ACL as setfacl does, from its mode and these entries, with a mask that covers its group's
// entry and the named ones, which becomes the group bits of its mode; with no entries, takes its ACL away. False
// where the file system keeps no ACLs.
bool giveAcl(const std::string& folder, std::vector<NamedEntry> named) {
    const char* const name = "system.posix_acl_access";
    if (named.empty()) {
        return removexattr(folder.c_str(), name) == 0 || errno == ENODATA;
    }
    struct stat status{};
    if (stat(folder.c_str(), &status) != 0) {
        return false;
    }
    std::ranges::sort(named, {}, [](const NamedEntry& entry) { return std::pair{entry.tag, entry.id}; });
    constexpr unsigned noId = ACL_UNDEFINED_ID;
    const unsigned owner = (status.st_mode >> 6) & 7;
    const unsigned group = (status.st_mode >> 3) & 7;
    unsigned mask = group;
    std::vector<NamedEntry> entries{{ACL_USER_OBJ, noId, owner}};
    for (const NamedEntry& entry : named) {
        if (entry.tag == ACL_GROUP && entries.back().tag != ACL_GROUP) {
            entries.push_back({ACL_GROUP_OBJ, noId, group});
        }
        entries.push_back(entry);
        mask |= entry.permissions;
    }
    if (entries.back().tag != ACL_GROUP) {
        entries.push_back({ACL_GROUP_OBJ, noId, group});
    }
    entries.push_back({ACL_MASK, noId, mask});
    entries.push_back({ACL_OTHER, noId, status.st_mode & 7u});
    std::string acl(sizeof(posix_acl_xattr_header), '\0');
    const posix_acl_xattr_header header{htole32(POSIX_ACL_XATTR_VERSION)};
    std::memcpy(acl.data(), &header, sizeof header);
    for (const NamedEntry& entry : entries) {
        const posix_acl_xattr_entry raw{static_cast<__le16>(htole16(entry.tag)),
                                        static_cast<__le16>(htole16(entry.permissions)), htole32(entry.id)};
        acl.append(reinterpret_cast<const char*>(&raw), sizeof raw);
    }
    return setxattr(folder.c_str(), name, acl.data(), acl.size(), 0) == 0;
}

struct Outcome {
    int status = -1;
    std::string errors;
};

// Runs the work in a process of its own, as that account and under that umask. The status is 1 if the work threw.
Outcome runAs(uid_t account, mode_t mask, const std::function<void()>& work) {
    int errors[2];
    if (pipe(errors) != 0) {
        throwSystemError("pipe");
    }
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(errors[1], STDERR_FILENO);
        umask(mask);
        if (account != root && (setgroups(0, nullptr) != 0 || setgid(account) != 0 || setuid(account) != 0)) {
            _exit(2);
        }
        try {
            work();
        } catch (const std::exception&) {
            _exit(1);
        }
        _exit(0);
    }
    close(errors[1]);
    Outcome outcome;
    char buffer[512];
    for (ssize_t got; (got = read(errors[0], buffer, sizeof buffer)) > 0;) {
        outcome.errors.append(buffer, got);
    }
    close(errors[0]);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        outcome.status = WEXITSTATUS(status);
    }
    return outcome;
}

class Log : public testing::Test {
protected:
    void configure(const std::string& appender, const std::string& more = "") {
        const ScopedVariable root("TRELVON_ROOT", directory.path());
        replaceFile(propertyFile, "log4j.rootLogger=INFO, f\nlog4j.appender.f=org.apache.log4j." + appender + R"(
            log4j.appender.f.File=${TRELVON_ROOT}/x.log
            log4j.appender.f.layout=org.apache.log4j.PatternLayout
            log4j.appender.f.layout.ConversionPattern=%p %c %m%n
        )" + more);
        configureLogging(propertyFile);
    }

    void SetUp() override {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }

    // Whatever was printed would have ended up in a reply. A skipped test printed only the reason for its skip, which
    // goes back where the test runner meant it to go.
    void TearDown() override {
        configureLogging("");
        const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        if (IsSkipped()) {
            std::fputs(printed.c_str(), stdout);
            return;
        }
        EXPECT_EQ(printed, "");
    }

    const TemporaryDirectory settings;
    const TemporaryDirectory directory;
    const std::string propertyFile = settings / "log.properties";
    const std::string logFile = directory / "x.log";
    const Logger log{"root"};
};

TEST_F(Log, FollowsLevelsAndLayoutAndKeepsEveryCharacter) {
    configure("FileAppender", "log4j.logger.appConfig=DEBUG");
    const HiddenInLogs hidden({"s3cret"});
    log.debug("left out");
    log.info("{}", "é \xff {} %n");
    log.warn("pwd {}", "s3cret");
    Logger("appConfig").debug("{}", 1);
    EXPECT_EQ(readFile(logFile), "INFO root é \\xff {} %n\nWARN root pwd ****\nDEBUG appConfig 1\n");
}

// A name from the database, say, cannot forge a line of its own, nor steer a terminal that shows the log, nor make
// the line one that a reader of UTF-8 refuses.
TEST_F(Log, AValueCannotStartALine) {
    // Written by the program itself, and by log4cxx for a layout that the program leaves to it.
    for (const auto& [more, head] :
         {std::pair{"", "WARN root"}, {"log4j.appender.f.layout.ConversionPattern=%c{1} %p %m%n", "root WARN"}}) {
        configure("FileAppender", more);
        log.warn("name {}",
                 "ann\nERROR root forged\r\x1b[2J\x7f\\n\tkept \xc2\x9b"
                 "2J\xc2\x85\xe2\x80\xa8\xe2\x80\xa9\x9b é \xff \xe2\x80");
        EXPECT_EQ(
            readFile(logFile),
            std::string(head) +
                " name ann\\nERROR root forged\\r\\x1b[2J\\x7f\\\\n\tkept \\u009b2J\\u0085\\u2028\\u2029\\x9b é \\xff "
                "\\xe2\\x80\n")
            << head;
        removeFile(logFile);
    }
}

TEST_F(Log, MakesTheDirectory) {
    configure("FileAppender", "log4j.appender.f.File=${TRELVON_ROOT}/\\u00e9/b/x.log");
    log.error("x");
    EXPECT_EQ(readFile(directory / "é/b/x.log"), "ERROR root x\n");
}

// Settings that the program does not write itself are log4cxx's, which it then loads.
TEST_F(Log, WritesWithLog4cxxWhatItDoesNotWriteItself) {
    configure("RollingFileAppender", "log4j.appender.f.layout.ConversionPattern=%c{1} %p %m%n");
    Logger("a.b").error("x\ny");
    log.info("z\\n");
    EXPECT_EQ(readFile(logFile), "b ERROR x\\ny\nroot INFO z\\\\n\n");
}

TEST_F(Log, AMissingOrFaultyConfigurationIsSilent) {
    configureLogging(propertyFile);
    log.error("x");
    configure("NoSuchAppender");
    log.error("x");
    for (const char* fault : {"log4j.appender.f.layout=NoSuchLayout", "log4j.rootLogger=DEBUG, absent",
                              "log4j.rootLogger=", "broken=\\u"}) {
        configure("FileAppender", fault);
        log.error("x");
    }
    EXPECT_THAT(directory.sortedNames(), ElementsAre());
}

// Root's one-shot commands, the services' account and commands through sudo write one log, whichever makes it, and
// also when an operator gives the folder a group of its own, as Debian does for many logs: one for its readers, or a
// folder of root's that the services' group writes, as Debian keeps PostgreSQL's. Only a group that may write the
// folder may write the log: an ACL that lets another account or group write it raises the group bits of the
// folder's mode, its mask, and not what the group itself may do. Where an ACL's entry of its own lets the services'
// account write a folder that is not its, the log is that account's, whoever made it, and the folder's group reads it.
TEST(LogFile, EveryWriterGetsInWhoeverMakesItAndWhateverTheUmask) {
    if (geteuid() != root) {
        GTEST_SKIP() << "only root can write as other accounts";
    }
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const PackagedLogFolder packaged;
    const LogFile log{.path = packaged.log, .folderAccount = "nobody"};
    const uid_t services = nobody->pw_uid;
    const gid_t servicesGroup = nobody->pw_gid;
    const struct {
        uid_t owner;
        gid_t group;
        mode_t folderMode;
        std::vector<NamedEntry> acl;
        uid_t service;
        const char* fileMode;
        uid_t rootsLogGoesTo;
    } arrangements[] = {
        {serviceAccount, serviceAccount, 0750, {}, serviceAccount, "640", serviceAccount},
        {serviceAccount, operatorGroup, 02750, {}, serviceAccount, "640", serviceAccount},
        {serviceAccount, operatorGroup, 02750, {{ACL_USER, otherAccount, 7}}, serviceAccount, "640", serviceAccount},
        {serviceAccount, operatorGroup, 02750, {{ACL_GROUP, serviceAccount, 7}}, serviceAccount, "640", serviceAccount},
        {root, servicesGroup, 02770, {}, services, "660", root},
        {root, servicesGroup, 02770, {{ACL_USER, otherAccount, 5}}, services, "660", root},
        {root, servicesGroup, 02750, {{ACL_GROUP, servicesGroup, 7}}, services, "660", root},
        // The services write the folder by a named entry: their group's, their account's, or in a folder of another
        // account's; or as all others do.
        {root, operatorGroup, 02750, {{ACL_GROUP, servicesGroup, 7}}, services, "640", services},
        {root, root, 0755, {{ACL_USER, services, 7}}, services, "640", services},
        {otherAccount, operatorGroup, 02750, {{ACL_USER, services, 7}}, services, "640", services},
        {root, root, 01777, {}, services, "660", services},
        {root, operatorGroup, 0770, {{ACL_USER, services, 7}}, services, "660", services},
    };
    for (const auto& [owner, group, folderMode, acl, service, fileMode, rootsLogGoesTo] : arrangements) {
        chown(packaged.folder.c_str(), owner, group);
        chmod(packaged.folder.c_str(), folderMode);
        if (!giveAcl(packaged.folder, acl)) {
            GTEST_SKIP() << "the file system of " << packaged.folder << " keeps no ACLs";
        }
        for (const mode_t mask : {0022, 0002, 0077}) {
            for (const auto& [first, second] : {std::pair{root, service}, std::pair{service, root}}) {
                SCOPED_TRACE(fmt::format("folder {}:{} {:o}{}, umask {:03o}, made by {}, then {}", owner, group,
                                         folderMode, acl.empty() ? "" : " with an ACL", mask, first, second));
                std::filesystem::remove(log.path);
                EXPECT_EQ(runAs(first, mask, [&] { log.append("first\n"); }).status, 0);
                EXPECT_EQ(runAs(second, mask, [&] { log.append("second\n"); }).status, 0);
                EXPECT_EQ(readFile(log.path), "first\nsecond\n");
                struct stat status{};
                stat(log.path.c_str(), &status);
                EXPECT_EQ(status.st_uid, first == root ? rootsLogGoesTo : service);
                // The services may not give their log a group that is not theirs, but for the folder's
                // set-group-ID bit; their own group then only reads it.
                const bool foldersGroup = first == root || (folderMode & S_ISGID) != 0 || group == service;
                EXPECT_EQ(status.st_gid, foldersGroup ? group : servicesGroup);
                EXPECT_EQ(fmt::format("{:o}", status.st_mode & 07777), foldersGroup ? fileMode : "640");
            }
        }
    }
}

// An operator's account of a group that writes the folder, which runs a one-shot command first, may not give the log
// to the services' account, nor to a group of its: where that account may write the folder, the log is left for it or
// root to make, for both to write it, and the operator's process then writes it by the group.
TEST(LogFile, AnotherWriterLeavesTheLogToTheServicesWhereTheyCouldNotWriteIts) {
    if (geteuid() != root) {
        GTEST_SKIP() << "only root can write as other accounts";
    }
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const uid_t services = nobody->pw_uid;
    const PackagedLogFolder packaged;
    const LogFile log{.path = packaged.log, .folderAccount = "nobody"};
    const struct {
        uid_t owner;
        gid_t group;
        mode_t folderMode;
        std::vector<NamedEntry> acl;
    } arrangements[] = {
        {services, otherAccount, 02770, {}},
        {root, otherAccount, 02770, {{ACL_USER, services, 7}}},
    };
    for (const auto& [owner, group, folderMode, acl] : arrangements) {
        SCOPED_TRACE(fmt::format("folder {}:{} {:o}{}", owner, group, folderMode, acl.empty() ? "" : " with an ACL"));
        chown(packaged.folder.c_str(), owner, group);
        chmod(packaged.folder.c_str(), folderMode);
        if (!giveAcl(packaged.folder, acl)) {
            GTEST_SKIP() << "the file system of " << packaged.folder << " keeps no ACLs";
        }
        std::filesystem::remove(log.path);
        EXPECT_EQ(runAs(otherAccount, 0022, [&] { log.append("operator's first\n"); }).status, 1);
        EXPECT_FALSE(std::filesystem::exists(log.path));
        EXPECT_EQ(runAs(services, 0022, [&] { log.append("services'\n"); }).status, 0);
        EXPECT_EQ(runAs(otherAccount, 0022, [&] { log.append("operator's second\n"); }).status, 0);
        EXPECT_EQ(runAs(root, 0022, [&] { log.append("root's\n"); }).status, 0);
        EXPECT_EQ(readFile(log.path), "services'\noperator's second\nroot's\n");
    }
}

// Whoever may open the folder may lock it: the services' account, and a reader of its group. That holds no line up,
// be the log missing, as logrotate leaves it, or due to roll over. A held lock only puts a roll over by size off.
TEST(LogFile, NoLineWaitsForALockOnTheFolder) {
    const TemporaryDirectory folder;
    const Descriptor holder(open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_EQ(flock(holder.get(), LOCK_EX), 0);
    const LogFile bySize{.path = folder / "size.log", .maxSize = 4};
    const LogFile byDay{.path = folder / "day.log",
                        .periodSuffix = [](std::time_t moment) { return fmt::format(".{}", moment / 86400); }};
    const auto writeAsAnotherProcess = [](const LogFile& log, const char* line) {
        // A wait is ended with the test.
        return runAs(root, 0022,
                     [&] {
                         alarm(5);
                         log.append(line);
                     })
            .status;
    };

    EXPECT_EQ(writeAsAnotherProcess(bySize, "made\n"), 0);
    EXPECT_EQ(writeAsAnotherProcess(bySize, "full\n"), 0);
    EXPECT_EQ(readFile(bySize.path), "made\nfull\n");

    replaceFile(byDay.path, "yesterday\n");
    const std::time_t yesterday = std::time(nullptr) - 86400;
    const utimbuf times{yesterday, yesterday};
    utime(byDay.path.c_str(), &times);
    EXPECT_EQ(writeAsAnotherProcess(byDay, "today\n"), 0);
    EXPECT_EQ(readFile(byDay.path), "today\n");
    EXPECT_EQ(readFile(fmt::format("{}.{}", byDay.path, yesterday / 86400)), "yesterday\n");
}

// A guard for the making of a missing log, which takes no lock: of writers that find it missing at once, each line
// goes into the one log that one of them made, which none refuses, and no other file is left.
TEST(LogFile, WritersThatFindTheLogMissingAtOnceWriteOneLog) {
    const TemporaryDirectory folder;
    const LogFile log{.path = folder / "x.log"};
    constexpr int writers = 6;
    for (int round = 0; round < 20; ++round) {
        std::filesystem::remove(log.path);
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        std::vector<pid_t> children;
        for (int writer = 0; writer < writers; ++writer) {
            std::fflush(stderr);
            if (const pid_t child = fork(); child == 0) {
                close(start[1]);
                char ignored;
                [[maybe_unused]] const ssize_t closed = read(start[0], &ignored, 1);  // until all are there
                try {
                    log.append(fmt::format("{}\n", writer));
                } catch (const std::exception&) {
                    _exit(1);
                }
                _exit(0);
            } else {
                children.push_back(child);
            }
        }
        close(start[0]);
        close(start[1]);
        for (const pid_t child : children) {
            int status = -1;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        std::string lines = readFile(log.path);
        std::ranges::sort(lines);
        EXPECT_EQ(lines, "\n\n\n\n\n\n012345");
        EXPECT_THAT(folder.sortedNames(), ElementsAre("x.log"));
    }
}

// Whoever may write the folder may put there, under the log's name, a link or another name of a file that it may not
// write, or a FIFO that would hold every writer up. Nothing is written into such a file, nor made through a link.
TEST(LogFile, WritesOnlyARegularFileOfTheFolderAlone) {
    const TemporaryDirectory elsewhere;
    const std::string target = elsewhere / "target";
    const TemporaryDirectory folder;
    const LogFile log{.path = folder / "x.log"};
    const struct {
        const char* planted;
        std::function<void()> plant;
    } cases[] = {
        {"a link", [&] { symlink(target.c_str(), log.path.c_str()); }},
        {"a link to nothing", [&] { symlink((elsewhere / "made").c_str(), log.path.c_str()); }},
        {"a hard link", [&] { link(target.c_str(), log.path.c_str()); }},
        {"a FIFO", [&] { mkfifo(log.path.c_str(), 0600); }},
        {"a folder", [&] { mkdir(log.path.c_str(), 0700); }},
    };
    for (const auto& [planted, plant] : cases) {
        SCOPED_TRACE(planted);
        replaceFile(target, "root's own\n");
        std::filesystem::remove(log.path);
        plant();
        EXPECT_THAT([&] { log.append("chosen\n"); },
                    testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(log.path + ": a ")));
        EXPECT_EQ(readFile(target), "root's own\n");
        EXPECT_THAT(elsewhere.sortedNames(), ElementsAre("target"));
    }
}

// The services' account may rename into its folder a file that another account owns and it may not write. Where the
// folder's group may write the folder, a log of that group's that it may write, made by one of its members, is a
// writer's, and so is the services' own where an entry of their own lets them write the folder; no other is.
TEST(LogFile, RootWritesNoFileOfAnotherAccountInTheServicesFolder) {
    if (geteuid() != root) {
        GTEST_SKIP() << "only root can give a file to another account";
    }
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const uid_t member = nobody->pw_uid;
    const gid_t group = nobody->pw_gid;
    const PackagedLogFolder packaged;
    const LogFile log{.path = packaged.log, .folderAccount = "nobody"};
    const struct {
        const char* file;
        uid_t folderOwner;
        mode_t folderMode;
        std::vector<NamedEntry> acl;
        uid_t owner;
        gid_t fileGroup;
        mode_t fileMode;
    } cases[] = {
        {"another account's", serviceAccount, 0750, {}, otherAccount, otherAccount, 0644},
        {"an outsider's of the group", root, 02770, {}, otherAccount, group, 0660},
        {"a member's of another group", root, 02770, {}, member, otherAccount, 0660},
        {"a member's that the group may not write", root, 02770, {}, member, group, 0640},
        {"a member's where the group may not write the folder", root, 02750, {}, member, group, 0660},
        {"a member's where an ACL lets another account write the folder",
         root,
         02750,
         {{ACL_USER, otherAccount, 7}},
         member,
         group,
         0660},
        {"another account's where the services write the folder by a named entry",
         root,
         02750,
         {{ACL_USER, member, 7}},
         otherAccount,
         group,
         0660},
    };
    for (const auto& [file, folderOwner, folderMode, acl, owner, fileGroup, fileMode] : cases) {
        SCOPED_TRACE(file);
        chown(packaged.folder.c_str(), folderOwner, group);
        chmod(packaged.folder.c_str(), folderMode);
        if (!giveAcl(packaged.folder, acl)) {
            GTEST_SKIP() << "the file system of " << packaged.folder << " keeps no ACLs";
        }
        replaceFile(log.path, "another's\n");
        chown(log.path.c_str(), owner, fileGroup);
        chmod(log.path.c_str(), fileMode);
        EXPECT_THAT([&] { log.append("chosen\n"); },
                    testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("a file of an account")));
        EXPECT_EQ(readFile(log.path), "another's\n");
    }
}

// Gone, say after an operator removed it: made as the package makes it, so that the services write it again.
TEST(LogFile, AMissingFolderIsMadeForTheAccountOfTheServices) {
    if (geteuid() != root) {
        GTEST_SKIP() << "only root can give a folder to another account";
    }
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const TemporaryDirectory top;
    chmod(top.path().c_str(), 0711);
    const LogFile log{.path = top / "log/zentrova/x.log", .folderAccount = "nobody"};
    EXPECT_EQ(runAs(root, 0077, [&] { log.append("root\n"); }).status, 0);
    EXPECT_EQ(runAs(nobody->pw_uid, 0022, [&] { log.append("services\n"); }).status, 0);
    EXPECT_EQ(readFile(log.path), "root\nservices\n");
    struct stat folder{};
    stat((top / "log/zentrova").c_str(), &folder);
    EXPECT_EQ(fmt::format("{:o}", folder.st_mode & 07777), "750");
    EXPECT_EQ(folder.st_uid, nobody->pw_uid);
    EXPECT_EQ(folder.st_gid, nobody->pw_gid);

    const LogFile unknownAccount{.path = top / "other/x.log", .folderAccount = "no such account"};
    EXPECT_EQ(runAs(root, 0022, [&] { unknownAccount.append("root\n"); }).status, 0);
    stat((top / "other").c_str(), &folder);
    EXPECT_EQ(fmt::format("{:o} {}", folder.st_mode & 07777, folder.st_uid), "750 0");
}

TEST_F(Log, AWriterThatCannotWriteTheLogSaysSoOnceAndGoesOn) {
    if (geteuid() != root) {
        GTEST_SKIP() << "only root can write as other accounts";
    }
    const PackagedLogFolder packaged;
    configure("FileAppender", "log4j.appender.f.File=" + packaged.log);
    const Outcome outsider = runAs(otherAccount, 0022, [&] {
        log.error("lost");
        log.error("lost too");
        std::fputs("went on\n", stderr);
    });
    EXPECT_EQ(outsider.status, 0);
    EXPECT_EQ(outsider.errors, "trelvon: cannot write the log, whose lines are lost: " + packaged.log +
                                   ": Permission denied\nwent on\n");

    const Outcome service = runAs(serviceAccount, 0077, [&] { log.error("kept"); });
    EXPECT_EQ(service.errors, "");
    EXPECT_EQ(readFile(packaged.log), "ERROR root kept\n");
}

TEST_F(Log, RollsOverAFileOfAnEarlierDay) {
    replaceFile(logFile, "old\n");
    constexpr std::time_t midMarch2020 = 1'584'273'600;
    const utimbuf times{midMarch2020, midMarch2020};
    utime(logFile.c_str(), &times);
    configure("DailyRollingFileAppender");
    log.info("new");
    EXPECT_THAT(directory.sortedNames(), ElementsAre("x.log", testing::MatchesRegex(R"(x\.log\.2020-03-1[56])")));
    EXPECT_EQ(readFile(logFile), "INFO root new\n");

    utime(logFile.c_str(), &times);
    configure("DailyRollingFileAppender", "log4j.appender.f.datePattern='-'yyyy-MM'.old'");
    log.info("newer");
    EXPECT_EQ(readFile(logFile + "-2020-03.old"), "INFO root new\n");
}

TEST_F(Log, RollsOverAFullFile) {
    configure("RollingFileAppender", "log4j.appender.f.MaxFileSize=1KB\nlog4j.appender.f.MaxBackupIndex=2");
    for (const char letter : std::string("abcdefg")) {
        log.info("{}", std::string(600, letter));
    }
    EXPECT_THAT(directory.sortedNames(), ElementsAre("x.log", "x.log.1", "x.log.2"));
    EXPECT_THAT(readFile(logFile + ".2"), testing::MatchesRegex("INFO root c+\nINFO root d+\n"));
    EXPECT_THAT(readFile(logFile), testing::MatchesRegex("INFO root g+\n"));
}

TEST(LogDeathTest, TheProcessMayEndWhileAThreadIsLogging) {
    const TemporaryDirectory directory;
    replaceFile(directory / "log.properties", R"(
        log4j.rootLogger=DEBUG, f
        log4j.appender.f=org.apache.log4j.FileAppender
        log4j.appender.f.layout=org.apache.log4j.SimpleLayout
    )" + ("log4j.appender.f.File=" + directory / "x.log"));
    const auto endWhileLogging = [&] {
        configureLogging(directory / "log.properties");
        // Holds the process in the middle of its exit handlers.
        std::atexit([] { usleep(50'000); });
        std::thread([] {
            for (;;) {
                Logger("root").error("x");
            }
        }).detach();
        usleep(50'000);
        std::exit(0);
    };
    EXPECT_EXIT(endWhileLogging(), testing::ExitedWithCode(0), "");
}

TEST(Secrets, AreHiddenWhole) {
    const struct {
        std::vector<std::string> secrets;
        const char* text;
        const char* hidden;
    } cases[] = {
        {{""}, "plain", "plain"},
        {{"1234"}, "x1234y 12341234 121234", "x****y ******** 12****"},
        {{"pass", "password"}, "password pass", "**** ****"},
        {{"abcd", "cdef"}, "abcdef", "****"},
        {{"abcdefgh", "cdef"}, "abcdefg", "ab****g"},
        {{"1", "on"}, "1 1001 '1' extension on", "**** 1001 '****' extension ****"},
    };
    for (const auto& [secrets, text, hidden] : cases) {
        const HiddenInLogs scope(secrets);
        EXPECT_EQ(hideSecrets(text), hidden);
    }
}

TEST(Secrets, ScopesNestAndBelongToTheirThread) {
    const HiddenInLogs outer({"first"});
    {
        const HiddenInLogs inner({"second"});
        EXPECT_EQ(hideSecrets("first second"), "**** ****");
        std::thread([] { EXPECT_EQ(hideSecrets("first"), "first"); }).join();
    }
    EXPECT_EQ(hideSecrets("first second"), "**** second");
}

// A search for each secret in turn would not end within the test's time limit.
TEST(Secrets, MayBeVeryMany) {
    std::vector<std::string> secrets;
    std::string line;
    std::string hidden;
    for (int i = 0; i < 100'000; ++i) {
        line += secrets.emplace_back(std::to_string(i)) + ' ';
        hidden += "**** ";
    }
    const HiddenInLogs scope(secrets);
    EXPECT_TRUE(hideSecrets(line) == hidden);
}

}  // namespace
}  // namespace trelvon
