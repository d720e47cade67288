#include "platform/ssh.h"

#include "platform/ssh_entry_points.h"
#include "platform/text.h"

#include <stdexcept>

namespace trelvon {

class SshShell::Connection {
public:
    explicit Connection(const SshLogin& login) : session(loadOnDemand<SshEntryPoints>().open(login)) {}

    const std::unique_ptr<SshSession> session;
};

SshShell::SshShell(const SshLogin& login) : connection_(std::make_unique<Connection>(login)) {}

SshShell::~SshShell() = default;

std::optional<std::string> SshShell::waitForPrompt(std::span<const std::string_view> patterns,
                                                   std::chrono::milliseconds timeout) {
    return connection_->session->waitForPrompt(unread_, patterns, timeout);
}

void SshShell::sendLine(std::string_view line) {
    if (hasControlCharacter(line)) {
        throw std::runtime_error("the command holds a control character");
    }
    connection_->session->send(std::string(line) + '\r');
}

}  // namespace trelvon
