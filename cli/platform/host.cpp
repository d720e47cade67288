#include "platform/host.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <stdexcept>

namespace trelvon {
namespace {

std::string nameOfUser(uid_t id) {
    passwd entry{};
    passwd* found = nullptr;
    char texts[16384];
    getpwuid_r(id, &entry, texts, sizeof texts, &found);
    return found != nullptr ? found->pw_name : std::to_string(id);
}

}  // namespace

const std::string& currentUser() {
    static const std::string name = nameOfUser(geteuid());
    return name;
}

std::string hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    gethostname(name, sizeof name);
    return name;
}

std::string hostAddress() {
    const addrinfo wanted{.ai_family = AF_INET};
    addrinfo* first = nullptr;
    if (const int error = getaddrinfo(hostName().c_str(), nullptr, &wanted, &first); error != 0) {
        throw std::runtime_error(hostName() + ": " + gai_strerror(error));
    }
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(first, freeaddrinfo);
    char address[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(first->ai_addr)->sin_addr, address, sizeof address);
    return address;
}

std::string lastIPv4Address(std::string_view interface) {
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) {
        return "";
    }
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(first, freeifaddrs);
    char last[INET_ADDRSTRLEN] = {};
    for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name != interface || entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        const in_addr address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        if (ntohl(address.s_addr) >> IN_CLASSA_NSHIFT != IN_LOOPBACKNET) {
            inet_ntop(AF_INET, &address, last, sizeof last);
        }
    }
    return last;
}

}  // namespace trelvon
