#pragma once

#include <string>
#include <string_view>

namespace trelvon {

// The name of the account that runs this process, or its number when it has no name.
const std::string& currentUser();
std::string hostName();
// The IPv4 address that this machine's own name resolves to. Throws std::runtime_error when there is none.
std::string hostAddress();
// Loopback addresses do not count. Empty when the interface has no other, or does not exist.
std::string lastIPv4Address(std::string_view interface);

}  // namespace trelvon
