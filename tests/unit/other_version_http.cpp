// An HTTP client as another version of the program builds it, which the loader must refuse.
#include "platform/http_entry_points.h"

namespace {

trelvon::HttpResponse send(const trelvon::HttpRequest&) {
    return {};
}

}  // namespace

TRELVON_ENTRY_POINTS(trelvon::HttpEntryPoints){.send = send};
