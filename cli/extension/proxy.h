#pragma once

#include <string_view>

// The subscribers of the SIP proxy, kept through `kamctl`. The callers decide whether there is a proxy (voipgateway).
namespace trelvon {

// kamctl pastes its arguments into SQL, so it is handed only what these accept.
bool isProxyNumber(std::string_view number);
bool isProxyPassword(std::string_view password);

// Each is false, and logged, when an argument was not accepted, or kamctl could not start or reported an error.
bool createKamailioExt(std::string_view number, std::string_view password);
bool updateKamailioPwd(std::string_view number, std::string_view password);
// Also true when there was no such subscriber; false when it may still be there.
bool deleteKamailioExt(std::string_view number);

// Throws when kamctl will not be run now, such as after it ran out of time earlier in this command (see
// requireRunnable). A step that removes or changes what kamctl is to make again asks first, and is not taken then.
void requireKamctl();

}  // namespace trelvon
