#include "platform/process.h"

#include "platform/host.h"
#include "support.h"

#include <sys/wait.h>

#include <csignal>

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
    const std::string input(3'000'000, 'x');
    const ProcessResult result = runProgram({"tee", "/dev/stderr"}, input);
    EXPECT_TRUE(result.output == input);
    EXPECT_TRUE(result.errors == input);
    EXPECT_EQ(runProgram({"true"}, input).status, 0);
}

TEST(Process, DoesNotWaitForADaemonThatTheProgramLeaves) {
    const pid_t daemon = std::stoi(runProgram({"sh", "-c", "sleep 1000 & echo $!"}).output);
    EXPECT_EQ(kill(daemon, SIGKILL), 0);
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
