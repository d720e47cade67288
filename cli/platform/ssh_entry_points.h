#pragma once

#include "platform/on_demand.h"
#include "platform/ssh.h"

#include <memory>

namespace trelvon {

// "ssh": the session behind an SshShell, as that describes it.
class SshSession {
public:
    virtual ~SshSession() = default;
    // Takes from and keeps in `unread` what has arrived beyond the prompt.
    virtual std::optional<std::string> waitForPrompt(std::string& unread, std::span<const std::string_view> patterns,
                                                     std::chrono::milliseconds timeout) = 0;
    virtual void send(std::string_view bytes) = 0;
};

struct SshEntryPoints {
    static constexpr std::string_view kind = "ssh";
    std::unique_ptr<SshSession> (*open)(const SshLogin& login);
};

}  // namespace trelvon
