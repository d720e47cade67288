#pragma once

#include "platform/http.h"
#include "platform/on_demand.h"

namespace trelvon {

// "http", the HTTP client: the request, checked.
struct HttpEntryPoints {
    static constexpr std::string_view kind = "http";
    HttpResponse (*send)(const HttpRequest& request);
};

}  // namespace trelvon
