#include "extension/creation.h"

#include "core/kit.h"
#include "core/switch_console.h"
#include "platform/host.h"

namespace trelvon {
namespace {

template <typename Value, typename Ask>
const Value& once(std::optional<Value>& known, Ask ask) {
    return known ? *known : known.emplace(ask());
}

std::string localAddress() {
    const std::string address = trim(getswitchIPinfo({"global_getvar local_ip_v4"}));
    return isValidIP(address) ? address : attempt({.reply = "127.0.0.1"}, hostAddress);
}

}  // namespace

const std::string& Creation::domain() {
    return once(domain_, sipDomain);
}

std::string Creation::sipPassword() {
    const std::string& password = once(defaultPassword_, getDefaultconfigPassword);
    return !password.empty() || kind.word == "dialplan" ? password : config.getSipPassword().value_or("");
}

const std::string& Creation::mailboxDomain() {
    return once(mailboxDomain_, localAddress);
}

const std::optional<ExtensionDefaults>& Creation::defaults() {
    return once(defaults_, readExtensionDefaults);
}

std::string alreadyDefined(std::string_view number, std::string_view kind) {
    return fmt::format("extension {} already define as {}\n", number, kind);
}

}  // namespace trelvon
