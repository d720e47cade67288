#pragma once

#include <string_view>
#include <utility>

namespace trelvon {

// Throws std::system_error for errno, with the message "<subject>: <reason>".
[[noreturn]] void throwSystemError(std::string_view subject);

// Owns a file descriptor. A negative one, as a failed call returns it, tests false.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        close();
        descriptor_ = std::exchange(other.descriptor_, -1);
        return *this;
    }
    ~Descriptor() { close(); }

    explicit operator bool() const { return descriptor_ >= 0; }
    int get() const { return descriptor_; }
    void close();
    // Leaves the descriptor open, to its new owner.
    int release() { return std::exchange(descriptor_, -1); }
    // False, with errno set, when not all of the bytes could be written.
    [[nodiscard]] bool writeAll(std::string_view bytes) const;

private:
    int descriptor_;
};

}  // namespace trelvon
