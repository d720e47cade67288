#include "platform/tcp.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

namespace trelvon {
namespace {

constexpr std::size_t longestLine = 1024 * 1024;

// A client that has left already, or too many that stay, say nothing about the listening socket.
constexpr int passingAcceptErrors[] = {EAGAIN, EINTR, ECONNABORTED, EPROTO, EMFILE, ENFILE, ENOBUFS, ENOMEM};

void turnOn(const Descriptor& socket, int level, int option) {
    const int on = 1;
    setsockopt(socket.get(), level, option, &on, sizeof on);
}

// Until the socket has something to take, or the interruption comes first: then false. Forever for a negative timeout.
bool awaitInput(const Descriptor& socket, int interruption, std::chrono::milliseconds timeout) {
    pollfd waits[] = {{.fd = socket.get(), .events = POLLIN}, {.fd = interruption, .events = POLLIN}};
    while (poll(waits, std::size(waits), static_cast<int>(timeout.count())) < 0 && errno == EINTR) {
    }
    return (waits[1].revents & POLLIN) == 0;
}

}  // namespace

TcpConnection::TcpConnection(int socket, int interruption) : socket_(socket), interruption_(interruption) {
    turnOn(socket_, IPPROTO_TCP, TCP_NODELAY);
}

std::optional<std::string> TcpConnection::readLine() {
    std::string line;
    while (const auto byte = nextByte()) {
        if (std::exchange(afterCarriageReturn_, *byte == '\r') && *byte == '\n') {
            continue;
        }
        if (*byte == '\r' || *byte == '\n') {
            return line;
        }
        if (line.size() == longestLine) {
            throw std::runtime_error("the line is too long");
        }
        line += *byte;
    }
    return line.empty() || interrupted_ ? std::nullopt : std::optional(line);
}

std::optional<char> TcpConnection::nextByte() {
    if (taken_ == received_.size()) {
        if (interrupted_ || !awaitInput(socket_, interruption_, std::chrono::milliseconds(-1))) {
            interrupted_ = true;
            return std::nullopt;
        }
        char block[16 * 1024];
        const ssize_t size = TEMP_FAILURE_RETRY(recv(socket_.get(), block, sizeof block, 0));
        if (size < 0) {
            throwSystemError("receive");
        }
        received_.assign(block, size);
        taken_ = 0;
    }
    return received_.empty() ? std::nullopt : std::optional(received_[taken_++]);
}

void TcpConnection::send(std::string_view text) const {
    while (!text.empty()) {
        const ssize_t sent = TEMP_FAILURE_RETRY(::send(socket_.get(), text.data(), text.size(), MSG_NOSIGNAL));
        if (sent < 0) {
            throwSystemError("send");
        }
        text.remove_prefix(sent);
    }
}

TcpListener::TcpListener(std::uint16_t port, int interruption)
    : socket_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)), interruption_(interruption) {
    turnOn(socket_, SOL_SOCKET, SO_REUSEADDR);
    const sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    if (bind(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(socket_.get(), SOMAXCONN) != 0) {
        throwSystemError("listen");
    }
}

std::unique_ptr<TcpConnection> TcpListener::accept(std::chrono::milliseconds timeout) const {
    if (!awaitInput(socket_, interruption_, timeout)) {
        return nullptr;
    }
    if (const int client = accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC); client >= 0) {
        return std::make_unique<TcpConnection>(client, interruption_);
    }
    if (std::ranges::count(passingAcceptErrors, errno) == 0) {
        throwSystemError("accept");
    }
    return nullptr;
}

}  // namespace trelvon
