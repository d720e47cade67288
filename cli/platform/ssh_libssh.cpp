#include "platform/ssh_entry_points.h"
#include "platform/text.h"

#include <libssh/libssh.h>
#include <poll.h>
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>
#include <vector>

namespace trelvon {
namespace {

using Clock = std::chrono::steady_clock;

// A peer that pours out text without ever prompting must not exhaust the memory.
constexpr std::size_t largestUnreadOutput = 16 << 20;

class Pattern {
public:
    explicit Pattern(std::string_view pattern) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_.reset(pcre2_compile(unitsOf(pattern), pattern.size(), 0, &error, &offset, nullptr));
        if (!code_ || !match_) {
            throw std::runtime_error("bad prompt pattern: " + std::string(pattern));
        }
    }

    std::optional<std::size_t> endOfMatchIn(const std::string& text) const {
        if (pcre2_match(code_.get(), unitsOf(text), text.size(), 0, 0, match_.get(), nullptr) < 0) {
            return std::nullopt;
        }
        return pcre2_get_ovector_pointer(match_.get())[1];
    }

private:
    static PCRE2_SPTR unitsOf(std::string_view text) { return reinterpret_cast<PCRE2_SPTR>(text.data()); }

    std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code_{nullptr, pcre2_code_free};
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match_{pcre2_match_data_create(1, nullptr),
                                                                               pcre2_match_data_free};
};

void closeSession(ssh_session session) {
    ssh_disconnect(session);
    ssh_free(session);
}

// The session never blocks: each step is repeated until it is done or its time is up.
class Session final : public SshSession {
public:
    explicit Session(const SshLogin& login)
        : timeout_(login.timeout), deadline_(Clock::now() + timeout_), endNotice_(login.endNotice) {
        configure(login);
        complete([&] { return ssh_connect(session()); });
        verifyHostKey(login.host);
        authenticate(login.password);
        channel_ = ssh_channel_new(session());
        check(channel_ != nullptr);
        complete([&] { return ssh_channel_open_session(channel_); });
        complete([&] { return ssh_channel_request_pty_size(channel_, "vt100", 80, 24); });
        complete([&] { return ssh_channel_request_shell(channel_); });
    }

    std::optional<std::string> waitForPrompt(std::string& unread, std::span<const std::string_view> patterns,
                                             std::chrono::milliseconds timeout) override {
        const std::vector<Pattern> prompts(patterns.begin(), patterns.end());
        const Clock::time_point deadline = Clock::now() + timeout;
        do {
            const bool open = receive(unread);
            for (const Pattern& prompt : prompts) {
                if (const std::optional<std::size_t> end = prompt.endOfMatchIn(unread)) {
                    std::string taken = unread.substr(0, *end);
                    unread.erase(0, *end);
                    return taken;
                }
            }
            if (!open) {
                return "";
            }
        } while (Clock::now() < deadline && unread.size() < largestUnreadOutput && !isToEnd());
        return std::nullopt;
    }

    void send(std::string_view bytes) override {
        if (hasEnded()) {
            throw std::runtime_error("the channel is closed");
        }
        deadline_ = Clock::now() + timeout_;
        complete([&] {
            const int written = ssh_channel_write(channel_, bytes.data(), bytes.size());
            check(written != SSH_ERROR);
            bytes.remove_prefix(std::max(written, 0));
            return bytes.empty() ? ssh_blocking_flush(session(), 0) : SSH_AGAIN;
        });
    }

private:
    // Appends what has arrived, after a short wait when nothing has. False when the output has ended.
    bool receive(std::string& text) {
        char block[65536];
        const int size = ssh_channel_read_nonblocking(channel_, block, sizeof block, 0);
        if (size > 0) {
            text.append(block, size);
            return true;
        }
        if (size < 0 || hasEnded()) {
            return false;
        }
        waitForPeer();
        return true;
    }

    ssh_session session() const { return session_.get(); }

    bool hasEnded() const {
        return ssh_channel_is_eof(channel_) != 0 || ssh_channel_is_closed(channel_) != 0 ||
               ssh_is_connected(session()) == 0;
    }

    void check(bool succeeded) const {
        if (!succeeded) {
            throw std::runtime_error(ssh_get_error(session()));
        }
    }

    void waitForPeer() const {
        pollfd sources[] = {{.fd = ssh_get_fd(session()), .events = POLLIN}, {.fd = endNotice_, .events = POLLIN}};
        poll(sources, 2, 10);
    }

    bool isToEnd() const {
        pollfd notice{.fd = endNotice_, .events = POLLIN};
        return endNotice_ >= 0 && poll(&notice, 1, 0) > 0;
    }

    template <typename Step>
    void complete(Step step) {
        int result = SSH_OK;
        while ((result = step()) == SSH_AGAIN) {
            if (Clock::now() >= deadline_) {
                throw std::runtime_error("timeout: the host does not answer");
            }
            if (isToEnd()) {
                throw std::runtime_error("given up at the stop");
            }
            waitForPeer();
        }
        check(result == SSH_OK);
    }

    void configure(const SshLogin& login) {
        if (!session_) {
            throw std::runtime_error("the SSH client cannot start");
        }
        // libssh would take "name@host" as another account.
        if (login.host.empty() || contains(login.host, "@") || hasControlCharacter(login.host)) {
            throw std::runtime_error("invalid host name");
        }
        if (login.user.empty() || login.knownHostsFile.empty()) {
            throw std::runtime_error(login.user.empty() ? "no user name is set" : "no known-hosts file is set");
        }
        const auto set = [&](ssh_options_e option, const void* value) {
            check(ssh_options_set(session(), option, value) == SSH_OK);
        };
        const bool readClientConfiguration = false;
        set(SSH_OPTIONS_PROCESS_CONFIG, &readClientConfiguration);
        set(SSH_OPTIONS_HOST, login.host.c_str());
        set(SSH_OPTIONS_PORT, &login.port);
        set(SSH_OPTIONS_USER, login.user.c_str());
        set(SSH_OPTIONS_KNOWNHOSTS, login.knownHostsFile.c_str());
        set(SSH_OPTIONS_GLOBAL_KNOWNHOSTS, login.knownHostsFile.c_str());
        ssh_set_blocking(session(), 0);
    }

    void verifyHostKey(const std::string& host) const {
        switch (ssh_session_is_known_server(session())) {
            case SSH_KNOWN_HOSTS_OK:
                return;
            case SSH_KNOWN_HOSTS_CHANGED:
            case SSH_KNOWN_HOSTS_OTHER:
                throw std::runtime_error("the host key of " + host + " has changed");
            default:
                throw std::runtime_error("the host key of " + host + " is unknown");
        }
    }

    void authenticate(const std::string& password) {
        complete([&] {
            const int result = ssh_userauth_password(session(), nullptr, password.c_str());
            if (result == SSH_AUTH_DENIED || result == SSH_AUTH_PARTIAL) {
                throw std::runtime_error("authentication failed");
            }
            return result == SSH_AUTH_SUCCESS ? SSH_OK : result == SSH_AUTH_AGAIN ? SSH_AGAIN : SSH_ERROR;
        });
    }

    std::chrono::milliseconds timeout_;
    Clock::time_point deadline_;
    int endNotice_;
    std::unique_ptr<ssh_session_struct, void (*)(ssh_session)> session_{ssh_new(), closeSession};
    ssh_channel channel_ = nullptr;  // freed with the session
};

std::unique_ptr<SshSession> open(const SshLogin& login) {
    return std::make_unique<Session>(login);
}

}  // namespace

TRELVON_ENTRY_POINTS(SshEntryPoints){.open = open};

}  // namespace trelvon
