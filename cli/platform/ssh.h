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
};

// An interactive shell on another machine. Failures throw std::runtime_error. A unit (host and port) whose login,
// line or prompt did not come within its time is not waited for again in the same command (see PeersOfACommand): a
// new shell to it and a line fail at once, and a wait for its prompt gives nothing at once. One that refuses at once
// is asked again.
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
    void noteWhetherSilent(std::chrono::steady_clock::time_point asked, std::chrono::milliseconds limit) const;

    std::string unit_;
    std::chrono::milliseconds timeout_;
    std::unique_ptr<Connection> connection_;
    std::string unread_;
};

}  // namespace trelvon
