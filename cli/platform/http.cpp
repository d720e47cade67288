#include "platform/http.h"

#include "platform/http_entry_points.h"
#include "platform/peers_of_a_command.h"
#include "platform/text.h"

#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>

namespace trelvon {
namespace {

void check(const HttpRequest& request) {
    const std::string url = toLower(request.url);
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        throw std::runtime_error("no protocol: " + request.url);
    }
    if (hasControlCharacter(request.url) || hasControlCharacter(request.method)) {
        throw std::runtime_error("the request line holds a control character");
    }
    for (const std::string& header : request.headers) {
        if (header.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            throw std::runtime_error("a request header holds a line end");
        }
    }
}

// The scheme, host and port: what answers the request.
std::string serviceOf(const std::string& url) {
    const std::size_t authority = url.find("://") + 3;
    return toLower(url.substr(0, url.find_first_of("/?#", authority)));
}

}  // namespace

HttpResponse sendRequest(const HttpRequest& request) {
    check(request);
    PeersOfACommand* const peers = PeersOfACommand::current();
    const std::string service = serviceOf(request.url);
    if (peers != nullptr && peers->silentServices.contains(service)) {
        throw std::runtime_error("the service did not answer in time earlier in this command, and is not asked again");
    }
    const auto asked = std::chrono::steady_clock::now();
    try {
        return loadOnDemand<HttpEntryPoints>().send(request);
    } catch (const std::runtime_error&) {
        const auto limit = std::min(inEffect(request.connectTimeout), inEffect(request.readTimeout));
        if (peers != nullptr && std::chrono::steady_clock::now() - asked >= limit) {
            peers->silentServices.insert(service);
        }
        throw;
    }
}

std::string encodePathSegment(std::string_view text) {
    constexpr std::string_view plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-*+._";
    std::string encoded;
    for (const char c : text) {
        if (plain.find(c) != std::string_view::npos) {
            encoded += c;
        } else {
            encoded += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        }
    }
    return encoded;
}

}  // namespace trelvon
