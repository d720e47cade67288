#pragma once

#include <string_view>

namespace trelvon {

// Throws std::system_error for errno, with the message "<subject>: <reason>".
[[noreturn]] void throwSystemError(std::string_view subject);

// Owns a file descriptor. A negative one, as a failed call returns it, tests false.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }

    explicit operator bool() const { return descriptor_ >= 0; }
    int get() const { return descriptor_; }
    void close();
    // False, with errno set, when not all of the bytes could be written.
    [[nodiscard]] bool writeAll(std::string_view bytes) const;

private:
    int descriptor_;
};

}  // namespace trelvon
