#include "core/local_services.h"

#include "core/app_config.h"
#include "platform/text.h"

namespace trelvon {
namespace {

std::chrono::milliseconds timeout(std::string_view setting) {
    const std::chrono::milliseconds value(toInt(setting));
    if (value.count() < 0) {
        throw std::invalid_argument("a time-out cannot be negative");
    }
    return value;
}

}  // namespace

HttpRequest withApiTimeouts(HttpRequest request) {
    const appConfig& config = appConfig::getInstance();
    request.connectTimeout = timeout(config.getApiconnecttimeout());
    request.readTimeout = timeout(config.getApireadtimeout());
    return request;
}

HttpRequest requestAbout(std::string_view number, std::string_view address) {
    if (number == "." || number == "..") {
        throw std::invalid_argument("this number would name another path");
    }
    return withApiTimeouts({.url = std::string(address) + encodePathSegment(number)});
}

}  // namespace trelvon
