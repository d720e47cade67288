#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace trelvon {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::string> headers;  // each "Name: value"
    std::string body;
    // Zero stands for a minute: no request waits for ever.
    std::chrono::milliseconds connectTimeout{0};
    std::chrono::milliseconds readTimeout{0};  // for the whole answer, once connected
};

// A time-out as a request waits for it.
constexpr std::chrono::milliseconds inEffect(std::chrono::milliseconds timeout) {
    return timeout.count() > 0 ? timeout : std::chrono::minutes(1);
}

struct HttpResponse {
    long status = 0;
    std::string body;  // as much as arrived in time, up to 1 MiB
};

// One HTTP or HTTPS request; redirects are not followed. Certificates are checked against the system's authorities,
// or those of the file that SSL_CERT_FILE names. Throws std::runtime_error when no answer comes. A service that did not
// answer within a time-out is not asked again in the same command (see PeersOfACommand): that fails at once.
HttpResponse sendRequest(const HttpRequest& request);

// Percent-encodes all but letters, digits and - * + . _ (so "." and ".." are the caller's to refuse).
std::string encodePathSegment(std::string_view text);

}  // namespace trelvon
