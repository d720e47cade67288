#pragma once

#include <optional>
#include <string>
#include <string_view>

// The subscribers of the SIP proxy, kept through `kamctl`. The callers decide whether there is a proxy (voipgateway).
namespace trelvon {

// kamctl pastes its arguments into SQL, so it is handed only what these accept.
bool isProxyNumber(std::string_view number);
bool isProxyPassword(std::string_view password);

// Its exit status is no guide: kamctl can exit 0 after a failure and non-zero after success. What it printed is, with
// the words of the failure for the log, or nothing when the call did what it was asked. Its output echoes the password,
// so the words of a call that was given one are never logged.
std::optional<std::string> kamctlFailure(std::string_view action, std::string_view number, std::string_view printed,
                                         std::optional<std::string_view> password);

// Each is false, and logged, when an argument was not accepted, or kamctl could not start or reported an error.
bool createKamailioExt(std::string_view number, std::string_view password);
bool updateKamailioPwd(std::string_view number, std::string_view password);
// Also true when there was no such subscriber; false when it may still be there.
bool deleteKamailioExt(std::string_view number);

// Throws when kamctl will not be run now, such as after it ran out of time earlier in this command (see
// requireRunnable). A step that removes or changes what kamctl is to make again asks first, and is not taken then.
void requireKamctl();

}  // namespace trelvon
