#include "platform/files.h"

#include "platform/process.h"
#include "support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace trelvon {
namespace {

using testing::ElementsAre;

TEST(Files, ReplacingKeepsModeAndOwnerAndLeavesReadersTheOldContent) {
    const TemporaryDirectory directory;
    const std::string path = directory / "1001.xml";
    replaceFile(path, "old");
    const uid_t owner = geteuid() == 0 ? 4242 : geteuid();
    ASSERT_EQ(chown(path.c_str(), owner, getegid()), 0);
    ASSERT_EQ(chmod(path.c_str(), 0660), 0);
    std::ifstream reader(path);

    const std::string content(100'000, '\0');
    replaceFile(path, content);

    EXPECT_EQ(readFile(path), content);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "old");
    struct stat status{};
    stat(path.c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0660U);
    EXPECT_EQ(status.st_uid, owner);
    EXPECT_THAT(directory.sortedNames(), ElementsAre("1001.xml"));
}

TEST(Files, FailuresAreReportedAndLeaveNothingBehind) {
    const TemporaryDirectory directory;
    const std::string folder = directory / "folder";
    mkdir(folder.c_str(), 0755);
    EXPECT_THAT([&] { replaceFile(folder, "x"); }, failsWith("folder: Is a directory"));
    EXPECT_THAT([&] { replaceFile(directory / "no/file", "x"); }, failsWith("No such file"));
    EXPECT_THAT([&] { readFile(folder); }, failsWith("Is a directory"));
    EXPECT_THAT([&] { removeFile(folder); }, failsWith("Is a directory"));
    EXPECT_THAT(directory.sortedNames(), ElementsAre("folder"));
}

TEST(Files, ANulDoesNotCutAPathShort) {
    const TemporaryDirectory directory;
    replaceFile(directory / "a", "x");
    const std::string path = directory / "a" + '\0' + ".xml";
    EXPECT_FALSE(fileExists(path));
    EXPECT_THAT([&] { removeFile(path); }, failsWith("NUL"));
    EXPECT_TRUE(removeFile(directory / "a"));
    EXPECT_FALSE(removeFile(directory / "a"));
}

constexpr std::chrono::seconds patience{30};
constexpr int noStop = -1;

TEST(Files, TheDirectoryLockExcludesThreadsAndProcesses) {
    const TemporaryDirectory directory;
    const std::string counter = directory / "counter";
    replaceFile(counter, "");
    const auto count = [&] {
        for (int i = 0; i < 20; ++i) {
            const DirectoryLock lock(directory.path(), patience, noStop);
            replaceFile(counter, readFile(counter) + 'x');
        }
    };
    {
        const std::jthread threads[] = {std::jthread(count), std::jthread(count), std::jthread(count)};
    }
    EXPECT_EQ(readFile(counter).size(), 60U);

    const DirectoryLock lock(directory.path(), patience, noStop);
    EXPECT_EQ(runProgram({"flock", "--nonblock", "--conflict-exit-code", "7", directory.path(), "true"}).status, 7);
}

}  // namespace
}  // namespace trelvon
