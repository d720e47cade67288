#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/descriptor.h"

// A line-oriented TCP server on the loopback interface. Failures throw std::runtime_error.
namespace trelvon {

class TcpConnection {
public:
    explicit TcpConnection(int socket);

    // A line ends at LF, CR or CR LF, and the last needs no line end; nothing after that. Throws beyond 1 MiB.
    std::optional<std::string> readLine();
    void send(std::string_view text) const;

private:
    std::optional<char> nextByte();

    Descriptor socket_;
    std::string received_;
    std::size_t taken_ = 0;
    bool afterCarriageReturn_ = false;
};

class TcpListener {
public:
    explicit TcpListener(std::uint16_t port);

    // Null when nobody came in time, or the client cannot be taken just now.
    std::unique_ptr<TcpConnection> accept(std::chrono::milliseconds timeout) const;

private:
    Descriptor socket_;
};

}  // namespace trelvon
