#include "extension/defaults.h"

#include "core/kit.h"
#include "extension/services.h"
#include "platform/files.h"

namespace trelvon {
namespace {

constexpr char readFailure[] = "Error in getting defaultConfig error:";

constexpr std::pair<std::string_view, bool ExtensionDefaults::*> services[] = {
    {"vm", &ExtensionDefaults::vm},       {"dnd", &ExtensionDefaults::dnd}, {"intercom", &ExtensionDefaults::intercom},
    {"local", &ExtensionDefaults::local}, {"isd", &ExtensionDefaults::isd}, {"std", &ExtensionDefaults::national},
};

std::string defaultsPath() {
    return systemPath("/etc/zentrova/conf/default.config");
}

// The order counts: a bad integer leaves the keys behind it unread.
void readKeys(const Properties& file, ExtensionDefaults& defaults) {
    const auto flag = [&](std::string_view key) { return equalsIgnoreCase(file.get(key), "true"); };
    defaults.ringTime = toInt(file.get("ringTime", "0"));
    defaults.nightInboundcos = file.get("nightInboundcos");
    defaults.national = flag("std");
    defaults.callWaitingStatus = toInt(file.get("callWaitingStatus", "0"));
    defaults.dayOutboundcos = file.get("dayOutboundcos");
    defaults.nightOutboundcos = file.get("nightOutboundcos");
    defaults.local = flag("local");
    defaults.dayInboundcos = file.get("dayInboundcos");
    defaults.videoCall = flag("videoCall");
    defaults.vm = flag("vm");
    defaults.record = flag("record");
    defaults.intercom = flag("ic");
    defaults.isd = flag("isd");
    defaults.dnd = flag("dnd");
}

void storeColumns(Sql& db, std::string_view number, const ExtensionDefaults& defaults) {
    objlog.debug("Loading default config value..........");
    const auto changed = db.execute(
        "UPDATE pbx.extensions SET ringtime = $2, callwaitingstatus = $3, dayinboundcos = $4, dayoutboundcos = $5,"
        " nightinboundcos = $6, nightoutboundcos = $7, enablevideocall = $8, record = $9 WHERE extension = $1",
        number, defaults.ringTime, defaults.callWaitingStatus, defaults.dayInboundcos, defaults.dayOutboundcos,
        defaults.nightInboundcos, defaults.nightOutboundcos, defaults.videoCall, defaults.record);
    constexpr char outcome[] = "Sucessfully update defualt config for extension for ext:";
    changed > 0 ? objlog.debug("{}{}", outcome, number) : objlog.error("{}{}", outcome, number);
}

void storeServices(Sql& db, std::string_view number, const ExtensionDefaults& defaults) {
    objlog.debug("Updating default config for extension services for ext:{}", number);
    objlog.debug("processing default dialing  config value..........");
    tables::serviceCodes.remove(db, number);
    objlog.debug("Executing default dialing  config value..........");
    for (const auto& [word, isWanted] : services) {
        if (defaults.*isWanted) {
            updateServices(db, number, word, "on");
        }
    }
}

}  // namespace

std::string getDefaultconfigPassword() {
    if (!fileExists(defaultsPath())) {
        return "";
    }
    return attempt({.log = readFailure}, [] {
        std::string password = trim(Properties::load(defaultsPath()).get("sipPassword"));
        objlog.debug("Load {}sipPassword from default config file", password.empty() ? "blanck " : "");
        return password;
    });
}

std::optional<ExtensionDefaults> readExtensionDefaults() {
    if (!fileExists(defaultsPath())) {
        return std::nullopt;
    }
    ExtensionDefaults defaults;
    attempt({.log = readFailure}, [&] {
        readKeys(Properties::load(defaultsPath()), defaults);
        return "";
    });
    return defaults;
}

void updateDefaultconfigExt(Sql& db, std::string_view number, const ExtensionDefaults& defaults) {
    // Inside the transaction of a new number, a failure here must not undo the number.
    attempt({.log = "Error in updating default config error: "}, [&] {
        Transaction transaction(db);
        storeColumns(db, number, defaults);
        storeServices(db, number, defaults);
        transaction.commit();
        return "";
    });
}

}  // namespace trelvon
