#include "support.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace trelvon {

TemporaryDirectory::TemporaryDirectory() : path_(std::filesystem::temp_directory_path() / "trelvon-unit.XXXXXX") {
    if (mkdtemp(path_.data()) == nullptr) {
        throwSystemError(path_);
    }
}

TemporaryDirectory::~TemporaryDirectory() {
    std::filesystem::remove_all(path_);
}

std::vector<std::string> TemporaryDirectory::sortedNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename());
    }
    std::ranges::sort(names);
    return names;
}

ScopedVariable::ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* previous = std::getenv(name)) {
        previous_ = previous;
    }
    setenv(name, value.c_str(), 1);
}

ScopedVariable::~ScopedVariable() {
    previous_ ? setenv(name_, previous_->c_str(), 1) : unsetenv(name_);
}

Listener::Listener() : socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    socklen_t size = sizeof address;
    if (bind(socket.get(), generic, size) != 0 || listen(socket.get(), 8) != 0 ||
        getsockname(socket.get(), generic, &size) != 0) {
        throwSystemError("listen");
    }
    port = ntohs(address.sin_port);
}

}  // namespace trelvon
