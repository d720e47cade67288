#pragma once

#include "platform/http.h"

namespace trelvon {

// The request, bounded by apiconnecttimeout and apireadtimeout. Throws for a time-out that is no count of milliseconds.
HttpRequest withApiTimeouts(HttpRequest request);

// A request to the address with the number as its last path segment, bounded as above.
// Throws for a number that would name another path, and for a time-out that is no count of milliseconds.
HttpRequest requestAbout(std::string_view number, std::string_view address);

}  // namespace trelvon
