#include "platform/ssh.h"

#include "platform/descriptor.h"
#include "platform/files.h"
#include "platform/peers_of_a_command.h"
#include "platform/text.h"
#include "support.h"

#include <fmt/core.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace trelvon {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view prompts[] = {"\\>", "#"};

class RemoteUnit {
public:
    // The greeting's delay in milliseconds, or "never".
    explicit RemoteUnit(std::string_view greetingDelay = "0") {
        std::filesystem::create_directories(root_ / "var/log");
        const std::string command = fmt::format(
            "cd '{}'; echo $$; TRELVON_ROOT=. exec setpriv --pdeathsig KILL '{}' 0 key admin s3cret known_hosts {}",
            root_.path(), REMOTE_UNIT, greetingDelay);
        output_ = popen(command.c_str(), "r");
        char ready = 0;
        if (std::fscanf(output_, "%d ready%c", &process_, &ready) != 2) {
            throw std::runtime_error("the remote unit did not start");
        }
        login.knownHostsFile = root_ / "known_hosts";
        const std::vector<std::string> fields = split(readFile(login.knownHostsFile), ' ');
        login.port = toInt(split(fields.at(0), ':').at(1));
        publicKey = fields.at(2);
    }
    RemoteUnit(const RemoteUnit&) = delete;
    ~RemoteUnit() {
        kill(process_, SIGKILL);
        pclose(output_);
    }

    std::string calls() const { return readFile(root_ / "var/log/calls"); }

    SshLogin login{.host = "127.0.0.1", .user = "admin", .password = "s3cret"};
    std::string publicKey;

private:
    TemporaryDirectory root_;
    std::FILE* output_ = nullptr;
    pid_t process_ = 0;
};

TEST(Ssh, TypesALineAndCollectsTheOutputFromPromptToPrompt) {
    const RemoteUnit unit;
    SshShell shell(unit.login);
    EXPECT_EQ(shell.waitForPrompt(prompts), "Remote unit\r\nunit>");
    EXPECT_EQ(shell.waitForPrompt(prompts, 50ms), std::nullopt);

    // The echoed "#" comes earlier, but ">" is the first pattern.
    shell.sendLine("set 1001 forward #2000");
    EXPECT_EQ(shell.waitForPrompt(prompts), " set 1001 forward #2000\r\nOK\r\nunit>");
    EXPECT_THAT([&] { shell.sendLine("show\rreboot"); }, failsWith("control character"));

    shell.sendLine("exit");
    EXPECT_EQ(shell.waitForPrompt(prompts), "");
    EXPECT_THAT([&] { shell.sendLine("show"); }, failsWith("closed"));
    EXPECT_EQ(unit.calls(), "ssh set 1001 forward #2000\nssh exit\n");
}

TEST(Ssh, RefusesAWrongPasswordAndAChangedOrUnknownHostKey) {
    const RemoteUnit unit;
    SshLogin login = unit.login;
    const auto connect = [&] { const SshShell shell(login); };
    login.password = "wrong";
    EXPECT_THAT(connect, failsWith("authentication failed"));

    login = unit.login;
    const std::string& knownHosts = login.knownHostsFile;
    replaceFile(knownHosts, replaceAll(readFile(knownHosts), unit.publicKey, RemoteUnit().publicKey));
    EXPECT_THAT(connect, failsWith("has changed"));
    replaceFile(knownHosts, "");
    EXPECT_THAT(connect, failsWith("is unknown"));
    removeFile(knownHosts);
    EXPECT_THAT(connect, failsWith("is unknown"));
}

TEST(Ssh, GivesUpOnASilentOrAbsentPeer) {
    Listener silent;
    SshLogin login{.host = "127.0.0.1", .port = silent.port, .user = "admin", .knownHostsFile = "/dev/null"};
    const auto connect = [&] { const SshShell shell(login); };
    login.timeout = 100ms;
    EXPECT_THAT(connect, failsWith("timeout"));

    silent.socket.close();
    login.timeout = 10s;
    EXPECT_THAT(connect, failsWith("refused"));
}

// A stop ends the wait that the unit's login or prompt holds, and every later one, at once.
TEST(Ssh, GivesUpAtTheEndNotice) {
    const auto atOnce = [](const auto& step) {
        const auto before = std::chrono::steady_clock::now();
        step();
        return std::chrono::steady_clock::now() - before < 1s;
    };
    const Descriptor notice(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    const RemoteUnit mute("never");
    SshLogin login = mute.login;
    login.endNotice = notice.get();
    SshShell shell(login);
    std::thread stop([&] {
        std::this_thread::sleep_for(200ms);
        const std::uint64_t one = 1;
        EXPECT_EQ(write(notice.get(), &one, sizeof one), static_cast<ssize_t>(sizeof one));
    });
    EXPECT_TRUE(atOnce([&] { EXPECT_EQ(shell.waitForPrompt(prompts, 10s), std::nullopt); }));
    stop.join();
    EXPECT_TRUE(atOnce([&] { EXPECT_EQ(shell.waitForPrompt(prompts, 10s), std::nullopt); }));

    const Listener silent;
    const SshLogin silentLogin{.host = "127.0.0.1",
                               .port = silent.port,
                               .user = "admin",
                               .knownHostsFile = "/dev/null",
                               .endNotice = notice.get()};
    EXPECT_TRUE(atOnce([&] { EXPECT_THAT([&] { const SshShell again(silentLogin); }, failsWith("stop")); }));
}

TEST(Ssh, AUnitIsNotWaitedForAgainOnceItsLoginOrAWholeShellWentUnanswered) {
    const std::string notAskedAgain = "did not answer in time earlier in this command";
    const auto took = [](const auto& step) {
        const auto before = std::chrono::steady_clock::now();
        step();
        return std::chrono::steady_clock::now() - before;
    };
    const RemoteUnit unit;
    const RemoteUnit late("500");
    const RemoteUnit mute("never");
    const RemoteUnit hung("mute");
    const Listener silent;
    const SshLogin silentLogin{
        .host = "127.0.0.1", .port = silent.port, .user = "admin", .knownHostsFile = "/dev/null", .timeout = 100ms};
    {
        const PeersOfACommand peers;
        // Its login runs out of time once; later logins, with any limit, fail at once.
        EXPECT_THAT([&] { const SshShell shell(silentLogin); }, failsWith("timeout"));
        SshLogin patient = silentLogin;
        patient.timeout = 10s;
        EXPECT_LT(took([&] { EXPECT_THAT([&] { const SshShell shell(patient); }, failsWith(notAskedAgain)); }), 1s);

        // A unit that answers at once, even with a refusal, is asked again; another port is another unit.
        SshLogin wrong = unit.login;
        wrong.password = "wrong";
        EXPECT_THAT([&] { const SshShell shell(wrong); }, failsWith("authentication failed"));
        EXPECT_NO_THROW(SshShell{unit.login});

        // A wait that ran out of time leaves the shell's later waits their whole time: the late prompt is seen.
        {
            SshShell shell(late.login);
            EXPECT_EQ(shell.waitForPrompt(prompts, 100ms), std::nullopt);
            EXPECT_EQ(shell.waitForPrompt(prompts, 10s), "Remote unit\r\nunit>");
            shell.sendLine("show");
            EXPECT_EQ(shell.waitForPrompt(prompts), " show\r\nOK\r\nunit>");
        }
        // It answered in that shell, so the next one waits for it again.
        {
            SshShell shell(late.login);
            EXPECT_EQ(shell.waitForPrompt(prompts), "Remote unit\r\nunit>");
        }

        // A shell in which the unit answers nothing: each wait takes its time, and after it the unit is not waited for.
        {
            SshShell shell(mute.login);
            EXPECT_EQ(shell.waitForPrompt(prompts, 100ms), std::nullopt);
            EXPECT_GE(took([&] { EXPECT_EQ(shell.waitForPrompt(prompts, 200ms), std::nullopt); }), 200ms);
            EXPECT_NO_THROW(shell.sendLine("show"));
        }
        EXPECT_LT(took([&] { EXPECT_THAT([&] { const SshShell again(mute.login); }, failsWith(notAskedAgain)); }), 1s);

        // A unit that prompts and then leaves the command unanswered would leave the next call's command so too.
        {
            SshShell shell(hung.login);
            EXPECT_EQ(shell.waitForPrompt(prompts), "Remote unit\r\nunit>");
            shell.sendLine("show");
            EXPECT_EQ(shell.waitForPrompt(prompts, 100ms), std::nullopt);
        }
        EXPECT_LT(took([&] { EXPECT_THAT([&] { const SshShell again(hung.login); }, failsWith(notAskedAgain)); }), 1s);
    }
    // The next command asks them again.
    const PeersOfACommand nextCommand;
    EXPECT_THAT([&] { const SshShell shell(silentLogin); }, failsWith("timeout: the host does not answer"));
    EXPECT_NO_THROW(SshShell{mute.login});
    SshShell shell(unit.login);
    EXPECT_EQ(shell.waitForPrompt(prompts), "Remote unit\r\nunit>");
    shell.sendLine("show");
    EXPECT_EQ(shell.waitForPrompt(prompts), " show\r\nOK\r\nunit>");
    EXPECT_EQ(unit.calls(), "ssh show\n");
    EXPECT_EQ(late.calls(), "ssh show\n");
}

}  // namespace
}  // namespace trelvon
