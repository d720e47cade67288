#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/descriptor.h"

// A line-oriented TCP server on the loopback interface. Failures throw std::runtime_error.
//
// The waits of a listener and of its connections end early once its interruption descriptor turns readable; a
// negative one interrupts nothing.
namespace trelvon {

class TcpConnection {
public:
    TcpConnection(int socket, int interruption);

    // A line ends at LF, CR or CR LF, and the last needs no line end; nothing after that, nor after an interruption,
    // which leaves the rest of a line unread. Throws beyond 1 MiB.
    std::optional<std::string> readLine();
    void send(std::string_view text) const;

private:
    std::optional<char> nextByte();

    Descriptor socket_;
    int interruption_;
    bool interrupted_ = false;
    std::string received_;
    std::size_t taken_ = 0;
    bool afterCarriageReturn_ = false;
};

class TcpListener {
public:
    explicit TcpListener(std::uint16_t port, int interruption = -1);

    // Null when nobody came in time, the wait was interrupted, or the client cannot be taken just now.
    std::unique_ptr<TcpConnection> accept(std::chrono::milliseconds timeout) const;

private:
    Descriptor socket_;
    int interruption_;
};

}  // namespace trelvon
