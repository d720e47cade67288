#include "platform/ssh.h"

#include "platform/peers_of_a_command.h"
#include "platform/ssh_entry_points.h"
#include "platform/text.h"

#include <fmt/core.h>

#include <stdexcept>

namespace trelvon {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view notAskedAgain =
    "timeout: the unit did not answer in time earlier in this command, and is not asked again";

std::string unitOf(const SshLogin& login) {
    return fmt::format("{}:{}", toLower(login.host), login.port);
}

}  // namespace

class SshShell::Connection {
public:
    explicit Connection(const SshLogin& login) : session(loadOnDemand<SshEntryPoints>().open(login)) {}

    const std::unique_ptr<SshSession> session;
};

SshShell::SshShell(const SshLogin& login) : unit_(unitOf(login)), timeout_(login.timeout) {
    if (wasSilent()) {
        throw std::runtime_error(std::string(notAskedAgain));
    }
    const Clock::time_point asked = Clock::now();
    try {
        connection_ = std::make_unique<Connection>(login);
    } catch (const std::runtime_error&) {
        if (Clock::now() - asked >= timeout_) {
            noteSilent();
        }
        throw;
    }
}

// A unit that left the call's last wait unanswered, all of them or only that for the command's answer, would leave the
// next call of the command so too.
SshShell::~SshShell() {
    if (unansweredSinceOutOfTime_) {
        noteSilent();
    }
}

std::optional<std::string> SshShell::waitForPrompt(std::span<const std::string_view> patterns,
                                                   std::chrono::milliseconds timeout) {
    const Clock::time_point asked = Clock::now();
    std::optional<std::string> upToPrompt = connection_->session->waitForPrompt(unread_, patterns, timeout);
    if (upToPrompt) {
        unansweredSinceOutOfTime_ = false;
    } else {
        noteWhetherOutOfTime(asked, timeout);
    }
    return upToPrompt;
}

void SshShell::sendLine(std::string_view line) {
    if (hasControlCharacter(line)) {
        throw std::runtime_error("the command holds a control character");
    }
    const Clock::time_point asked = Clock::now();
    try {
        connection_->session->send(std::string(line) + '\r');
    } catch (const std::runtime_error&) {
        noteWhetherOutOfTime(asked, timeout_);
        throw;
    }
}

bool SshShell::wasSilent() const {
    const PeersOfACommand* const peers = PeersOfACommand::current();
    return peers != nullptr && peers->silentUnits.contains(unit_);
}

void SshShell::noteSilent() const {
    if (PeersOfACommand* const peers = PeersOfACommand::current()) {
        peers->silentUnits.insert(unit_);
    }
}

void SshShell::noteWhetherOutOfTime(std::chrono::steady_clock::time_point asked, std::chrono::milliseconds limit) {
    unansweredSinceOutOfTime_ = unansweredSinceOutOfTime_ || Clock::now() - asked >= limit;
}

}  // namespace trelvon
