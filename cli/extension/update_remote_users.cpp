#include "core/kit.h"
#include "extension/kinds.h"
#include "extension/update_setter.h"

// Where a number is reached: a remote user's dial string, and the home line unit.
namespace trelvon {
namespace {

std::string updateRemoteUser(Update& update, const std::string& number) {
    const std::string& typed = update.words[5];
    if (typed.empty()) {
        return "error- dialstring can not be blank\n";
    }
    const auto dialString = switchDialString(typed, number);
    if (!dialString) {
        return "-error invalid dialstring use: 'sip@ip' / 'pri/number'\n";
    }
    return attemptLogging("On updateRemoteUser {0}", "error-failed to update remoteuser\n", [&] {
        const bool changed = remoteUsers.set(update.db, number, "data", *dialString);
        return fmt::format("{}update dialstring for remoteuser {} to -> {}\n", changed ? "" : "failed to ", number,
                           typed);
    });
}

Refusal checkDialString(const Words& words) {
    if (words.size() > 5) {
        return std::nullopt;
    }
    return "error- invalid command dialstring missing\n"
           " use: extension update 'extension-number/range' remoteuser dialstring '{sip@ip}/{pri/number}";
}

std::string updateHomerlucodeVal(Update& update, const std::string& number) {
    const std::string& code = update.value();
    return attempt({.log = fmt::format("Exception in updating extension :{}homerlucode:{}, error: ", number, code)},
                   [&] {
                       const bool changed = tables::extensions.set(update.db, number, "homerlucode", code);
                       objlog.debug("{} updated extension: {} with homerlucode: {}",
                                    changed ? "Successfully" : "Failed to", number, code);
                       return fmt::format("{} update extension: {} with homerlucode: {}\n",
                                          changed ? "Sucessfully" : "Failed to", number, code);
                   });
}

constexpr UpdateOption options[] = {
    {"remoteuser", updateRemoteUser, Walk::each, checkDialString},
    {"homerlucode", updateHomerlucodeVal},
};

}  // namespace

std::optional<UpdatePlan> planRemoteUsers(const Words& words) {
    return words.is(3, "remoteuser") && !words.is(4, "dialstring") ? std::nullopt : planFrom(options, words);
}

}  // namespace trelvon
