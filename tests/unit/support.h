#pragma once

#include "platform/descriptor.h"

#include <gmock/gmock.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace trelvon {

// For a function that must throw std::runtime_error with this in its message.
inline auto failsWith(const std::string& piece) {
    return testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(piece));
}

class TemporaryDirectory {
public:
    TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory();

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + '/' + name; }
    std::vector<std::string> sortedNames() const;

private:
    std::string path_;
};

class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value);
    ScopedVariable(const ScopedVariable&) = delete;
    ~ScopedVariable();

private:
    const char* name_;
    std::optional<std::string> previous_;
};

// On a free loopback port. Until somebody accepts, it is a peer that takes connections and says nothing.
struct Listener {
    Listener();

    Descriptor socket;
    int port = 0;
};

}  // namespace trelvon
