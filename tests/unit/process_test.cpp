#include "platform/process.h"

#include "platform/descriptor.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/text.h"
#include "support.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/wait.h>

#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <thread>

namespace trelvon {
namespace {

TEST(Process, PassesArgumentsAsTheyAreAndReportsHowTheProgramEnded) {
    const auto result = runProgram({"sh", "-c", "printf '[%s]' \"$@\"; echo no >&2; exit 3", "sh", "a b", "", "$(x);"});
    EXPECT_EQ(result.output, "[a b][][$(x);]");
    EXPECT_EQ(result.errors, "no\n");
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(runProgram({"sh", "-c", "kill -KILL $$"}).status, 137);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child is left";
}

TEST(Process, MuchInputAndOutputBlockNobody) {
    std::string input(programStreamLimit - 1, 'x');
    input += "yz";
    const ProcessResult result = runProgram({"tee", "/dev/stderr"}, input);
    EXPECT_TRUE(result.output == input.substr(0, programStreamLimit));
    EXPECT_TRUE(result.errors == result.output);
    EXPECT_EQ(runProgram({"true"}, input).status, 0);
}

// What a program writes past the limit is read, so that it does not block, and dropped.
TEST(Process, AProgramThatFloodsItsOutputIsKeptWithinBoundAndInTime) {
    using namespace std::chrono_literals;
    const ProcessResult result = runProgram({"sh", "-c", "head -c 20000000 /dev/zero; echo ended >&2"});
    EXPECT_EQ(result.output.size(), programStreamLimit);
    EXPECT_EQ(result.errors, "ended\n");
    EXPECT_EQ(result.status, 0);

    const auto before = std::chrono::steady_clock::now();
    EXPECT_THAT([&] { runProgram({"sh", "-c", "yes & yes >&2"}, 500ms); }, failsWith("\"sh\" ran out of time"));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
}

TEST(Process, DoesNotWaitForADaemonThatTheProgramLeaves) {
    const pid_t daemon = std::stoi(runProgram({"sh", "-c", "sleep 1000 & echo $!"}).output);
    EXPECT_EQ(kill(daemon, SIGKILL), 0);
}

// Ended, or a zombie that its new parent has not yet reaped.
bool hasEnded(pid_t process) {
    const std::string stat = "/proc/" + std::to_string(process) + "/stat";
    return !fileExists(stat) || readFile(stat).find(") Z ") != std::string::npos;
}

TEST(Process, AProgramOutOfTimeIsKilledWithAllThatItStarted) {
    using namespace std::chrono_literals;
    const TemporaryDirectory directory;
    // The program leaves the pipes open in a child of its own, and ignores what can be ignored.
    const std::vector<std::string> argv = {"sh", "-c", "trap '' TERM INT HUP; sleep 1000 & echo $$ $! >\"$0\"; wait",
                                           directory / "started"};
    const auto before = std::chrono::steady_clock::now();
    EXPECT_THAT([&] { runProgram(argv, 300ms); }, failsWith("\"sh\" ran out of time"));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);

    std::istringstream pids(readFile(directory / "started"));
    pid_t program = 0;
    pid_t daemon = 0;
    pids >> program >> daemon;
    EXPECT_EQ(waitpid(program, nullptr, WNOHANG), -1) << "the program is not reaped";
    for (int tries = 0; tries < 100 && !hasEnded(daemon); ++tries) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(hasEnded(daemon));

    EXPECT_EQ(runProgram({"sh", "-c", "echo quick"}, 10s).output, "quick\n");
}

// The console is asked for each number of some ranges: the limit must not cost a call more than the program takes.
TEST(Process, AProgramUnderALimitIsCollectedAsItEnds) {
    using namespace std::chrono_literals;
    const auto before = std::chrono::steady_clock::now();
    for (int call = 0; call < 10; ++call) {
        runProgram({"echo", "answer"}, 10s);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, 300ms);
}

TEST(Process, AStopEndsTheProgramBeingWaitedForAndNotTheOnesAfterIt) {
    using namespace std::chrono_literals;
    const Descriptor notice(eventfd(0, EFD_CLOEXEC));
    endProgramsOnNotice(notice.get());
    const TemporaryDirectory directory;
    const std::vector<std::string> argv = {"sh", "-c", "sleep 1000 & echo $! >\"$0\"; wait", directory / "started"};
    std::thread stopper([&] {
        for (int tries = 0; tries < 500 && !fileExists(directory / "started"); ++tries) {
            std::this_thread::sleep_for(10ms);
        }
        const std::uint64_t one = 1;
        EXPECT_EQ(write(notice.get(), &one, sizeof one), static_cast<ssize_t>(sizeof one));
    });
    const auto before = std::chrono::steady_clock::now();
    EXPECT_THAT([&] { runProgram(argv); }, failsWith("\"sh\" was killed, as this process was asked to stop"));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    stopper.join();
    const pid_t daemon = std::stoi(readFile(directory / "started"));
    for (int tries = 0; tries < 100 && !hasEnded(daemon); ++tries) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(hasEnded(daemon));

    // What a stopping process still has to finish.
    EXPECT_EQ(runProgram({"sh", "-c", "sleep 0.1; echo done"}).output, "done\n");
    endProgramsOnNotice(-1);
}

// Programs started after a stop, to finish what is at hand, share its deadline.
TEST(Process, AfterAStopProgramsRunUntilItsDeadlineAndNoLonger) {
    using namespace std::chrono_literals;
    const Descriptor notice(eventfd(1, EFD_CLOEXEC));
    endProgramsOnNotice(notice.get());
    const auto before = std::chrono::steady_clock::now();
    endProgramsBy(before + 1s);
    EXPECT_EQ(runProgram({"sh", "-c", "sleep 0.1; echo done"}).output, "done\n");
    EXPECT_THAT([&] { runProgram({"sleep", "1000"}); },
                failsWith("\"sleep\" was killed, as this process was asked to stop"));
    const auto killed = std::chrono::steady_clock::now() - before;
    EXPECT_GT(killed, 900ms);
    EXPECT_LT(killed, 1500ms);
    EXPECT_THAT([&] { runProgram({"true"}); }, failsWith("\"true\" was not run, as this process was asked to stop"));

    // A limit of the program's own that ends first is its own.
    endProgramsBy(std::chrono::steady_clock::now() + 10s);
    EXPECT_THAT([&] { runProgram({"sleep", "1000"}, 200ms); }, failsWith("\"sleep\" ran out of time"));
    endProgramsBy({});
    endProgramsOnNotice(-1);
}

TEST(Process, AProgramThatRanOutOfTimeIsNotRunAgainInTheSameCommand) {
    using namespace std::chrono_literals;
    EXPECT_THAT([&] { runProgram({"sleep", "1000"}, 100ms); }, failsWith("ran out of time"));
    EXPECT_THAT([&] { runProgram({"sleep", "1000"}, 100ms); }, failsWith("ran out of time")) << "outside a command";
    {
        const PeersOfACommand calls;
        EXPECT_THAT([&] { runProgram({"sleep", "1000"}, 100ms); }, failsWith("ran out of time"));
        const auto before = std::chrono::steady_clock::now();
        EXPECT_THAT([&] { runProgram({"sleep", "0"}); },
                    failsWith("\"sleep\" was not run, as it ran out of time earlier in this command"));
        EXPECT_LT(std::chrono::steady_clock::now() - before, 50ms);
        EXPECT_EQ(runProgram({"echo", "other"}).output, "other\n");
        // A program that fails otherwise is run again.
        EXPECT_THAT([&] { runProgram({"sh", "-c", "sleep 1000"}, 100ms); }, failsWith("ran out of time"));
        EXPECT_THAT([&] { runProgram({"sh", "-c", "true"}); }, failsWith("was not run"));
        EXPECT_EQ(runProgram({"false"}).status, 1);
        EXPECT_EQ(runProgram({"false"}).status, 1);
    }
    const PeersOfACommand nextCommand;
    EXPECT_EQ(runProgram({"sleep", "0"}).status, 0);
}

// A step that removes something for a program to make again asks first, and is not taken when this throws.
TEST(Process, TellsBeforehandWhenAProgramWillNotBeRun) {
    using namespace std::chrono_literals;
    EXPECT_NO_THROW(requireRunnable("true"));
    EXPECT_NO_THROW(requireRunnable("/bin/sh"));
    EXPECT_THAT([] { requireRunnable("no-such-program"); },
                failsWith("\"no-such-program\" was not run, as PATH holds no program of that name that can be run"));
    EXPECT_THAT([] { requireRunnable("/etc/passwd"); }, failsWith("was not run")) << "not executable";
    EXPECT_THAT([] { requireRunnable("/bin"); }, failsWith("was not run")) << "a folder";
    {
        const PeersOfACommand calls;
        EXPECT_THAT([&] { runProgram({"sleep", "1000"}, 100ms); }, failsWith("ran out of time"));
        EXPECT_THAT([] { requireRunnable("sleep"); },
                    failsWith("\"sleep\" was not run, as it ran out of time earlier in this command"));
        EXPECT_NO_THROW(requireRunnable("true"));
    }
    endProgramsBy(std::chrono::steady_clock::now() - 1s);
    EXPECT_THAT([] { requireRunnable("true"); }, failsWith("\"true\" was not run, as this process was asked to stop"));
    endProgramsBy({});
    EXPECT_NO_THROW(requireRunnable("sleep"));
}

TEST(Process, AProgramSpeaksOneLanguageWhateverTheEnvironmentSays) {
    const ScopedVariable all("LC_ALL", "de_DE.UTF-8");
    const ScopedVariable language("LANGUAGE", "de:fr");
    const ScopedVariable messages("LC_MESSAGES", "fr_FR.UTF-8");
    EXPECT_EQ(runProgram({"sh", "-c", "printf '%s %s %s' \"$LC_ALL\" \"${LANGUAGE-none}\" \"$LC_MESSAGES\""}).output,
              "C none fr_FR.UTF-8");
    EXPECT_EQ(runProgram({"sh", "-c", "env | grep -c '^LC_ALL='"}).output, "1\n");
}

TEST(Process, AProgramRunsInAnEmptyFolderOfItsOwnThatGoesWithIt) {
    // A shell that passes an operand on unquoted finds nothing to match, whatever the caller's folder holds.
    std::string callers = (std::filesystem::temp_directory_path() / "process-test.XXXXXX").string();
    ASSERT_NE(mkdtemp(callers.data()), nullptr);
    const Descriptor saved(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_EQ(chdir(callers.c_str()), 0);
    for (const char* name : {"73600", "7361", "a"}) {
        Descriptor(open(name, O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    }
    const std::string script = "echo $1 $2 $3; pwd; ls -A | wc -l";
    const auto first = runProgram({"sh", "-c", script, "sh", "*73600", "736?", "[a]"});
    const auto second = runProgram({"sh", "-c", script, "sh", "*73600", "736?", "[a]"});
    ASSERT_EQ(fchdir(saved.get()), 0);
    std::filesystem::remove_all(callers);

    const std::vector<std::string> lines = splitLines(first.output);
    ASSERT_EQ(lines.size(), 3U) << first.output << first.errors;
    EXPECT_EQ(lines[0], "*73600 736? [a]");
    EXPECT_EQ(lines[2], "0");
    EXPECT_NE(lines[1], callers);
    EXPECT_NE(splitLines(second.output).at(1), lines[1]);
    EXPECT_FALSE(std::filesystem::exists(lines[1])) << "the folder stays";
}

TEST(Process, AProgramRunsInAnEmptyFolderWhereverTMPDIRPoints) {
    // In the folder that TMPDIR names, and in /tmp where it names none.
    const TemporaryDirectory root;
    replaceFile(root / "file", "");
    struct Case {
        std::string named;
        std::string parent;
    };
    const Case cases[] = {{root.path(), root.path()}, {root / "missing", "/tmp"}, {root / "file", "/tmp"}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.named);
        const ScopedVariable temporary("TMPDIR", each.named);
        const ProcessResult result = runProgram({"sh", "-c", "pwd; ls -A | wc -l"});
        const std::vector<std::string> lines = splitLines(result.output);
        ASSERT_EQ(lines.size(), 2U) << result.output << result.errors;
        EXPECT_EQ(std::filesystem::path(lines[0]).parent_path(), each.parent);
        EXPECT_EQ(lines[1], "0");
        EXPECT_FALSE(std::filesystem::exists(lines[0])) << "the folder stays";
    }
}

TEST(Process, TheChildInheritsNeitherDescriptorsNorIgnoredSignals) {
    const Descriptor inheritable(dup(STDERR_FILENO));
    EXPECT_EQ(runProgram({"sh", "-c", "ls /proc/$$/fd; true"}).output, "0\n1\n2\n");

    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(runProgram({"sh", "-c", "kill -PIPE $$"}).status, 128 + SIGPIPE);
    std::signal(SIGPIPE, previous);
}

TEST(Process, AnInterruptInTheTerminalEndsOnlyTheProgram) {
    EXPECT_EQ(runInTerminal({"sh", "-c", "kill -INT $PPID $$"}), 128 + SIGINT);
}

TEST(Process, ThrowsWhenTheProgramCannotStart) {
    EXPECT_THAT([] { runProgram({"no-such-program"}); }, failsWith("\"no-such-program\": No such file"));
    EXPECT_THAT([] { runProgram({"true", std::string("a\0b", 3)}); }, failsWith("NUL"));
}

TEST(Host, AgreesWithTheSystem) {
    EXPECT_EQ(currentUser() + '\n', runProgram({"whoami"}).output);
    EXPECT_EQ(hostName() + '\n', runProgram({"uname", "-n"}).output);
    EXPECT_EQ(lastIPv4Address("lo"), "");
    EXPECT_EQ(lastIPv4Address("absent0"), "");
}

}  // namespace
}  // namespace trelvon
