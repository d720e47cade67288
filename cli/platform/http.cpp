#include "platform/http.h"

#include "platform/http_entry_points.h"
#include "platform/text.h"

#include <fmt/core.h>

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

}  // namespace

HttpResponse sendRequest(const HttpRequest& request) {
    check(request);
    return loadOnDemand<HttpEntryPoints>().send(request);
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
