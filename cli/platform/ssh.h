#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace trelvon {

struct SshLogin {
    std::string host;
    int port = 22;
    std::string user;
    std::string password;
    std::string knownHostsFile;
    std::chrono::milliseconds timeout = std::chrono::seconds(10);  // for the whole login, and for each line sent
    // Once this descriptor turns readable, as at a stop, the login and every wait give up at once; negative: none.
    int endNotice = -1;
};

// An interactive shell on another machine, for one call: each of its waits and lines takes its whole time, as the
// caller's own steps do. Failures throw std::runtime_error. A unit (host and port) is not waited for again in the same
// command (see PeersOfACommand) once its login ran out of time, or once a shell to it has ended in which something ran
// out of time and the unit answered nothing after it (no prompt, or none after the command): a new shell to it then
// fails at once. One that refuses at once is asked again.
class SshShell {
public:
    // The password is sent only to a host whose key the known-hosts file holds.
    explicit SshShell(const SshLogin& login);
    ~SshShell();

    // Waits for one of the Perl-compatible patterns, and takes the output up to the end of its match. The first
    // pattern that occurs wins, not the earliest occurrence. Gives nothing when the time runs out, and the empty text
    // when the output has ended without a prompt.
    std::optional<std::string> waitForPrompt(std::span<const std::string_view> patterns,
                                             std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Types the line and a carriage return. Refuses a control character, which could start a second command.
    void sendLine(std::string_view line);

private:
    class Connection;

    bool wasSilent() const;
    void noteSilent() const;
    void noteWhetherOutOfTime(std::chrono::steady_clock::time_point asked, std::chrono::milliseconds limit);

    std::string unit_;
    std::chrono::milliseconds timeout_;
    std::unique_ptr<Connection> connection_;
    std::string unread_;
    // A wait or a line ran out of time, and no prompt came after it.
    bool unansweredSinceOutOfTime_ = false;
};

}  // namespace trelvon
