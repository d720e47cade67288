// An HTTP client as another version or another build of the program builds it, which the loader must refuse. The
// build gives it TRELVON_VERSION, and TRELVON_BUILD with TRELVON_BUILD_SYMBOL where it stands for another build.
#include "platform/http_entry_points.h"
#ifndef TRELVON_BUILD
#include "platform/build_identity.h"
#endif

#include <cstdlib>

namespace {

trelvon::HttpResponse send(const trelvon::HttpRequest&) {
    return {};
}

// What would show that any of its code ran.
[[gnu::constructor]] void started() {
    setenv("TRELVON_FOREIGN_HTTP_STARTED", "yes", 1);
}

}  // namespace

TRELVON_ON_DEMAND_IDENTITY("http");
TRELVON_ENTRY_POINTS(trelvon::HttpEntryPoints){.send = send};
