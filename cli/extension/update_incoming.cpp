#include "core/kit.h"
#include "extension/update_replies.h"

// Call waiting, and the rejection of anonymous calls.
namespace trelvon {
namespace {

using tables::extensions;

struct WaitingStatus {
    std::string_view word;
    int stored;
};

constexpr WaitingStatus waitingStatuses[] = {{"default", 0}, {"off", 1}, {"on", 2}};

constexpr KeyedTable rejectionCodes{"pbx.extensions_services", "extension", "service_code = 'acr'"};

Refusal checkCallWaiting(const Words& words) {
    return usageUnless(findWord(waitingStatuses, words[4]) != nullptr, words, "'default/on/off'");
}

std::string updateCallWaiting(Update& update, const std::string& number) {
    return attempt({.log = "Exception at updateCallWaiting Error: ", .reply = "\n"}, [&] {
        if (!extensions.has(update.db, number)) {
            return noSuchExtensionMisspelt(number);
        }
        return extensions.set(update.db, number, "callwaitingstatus", findWord(waitingStatuses, update.value())->stored)
                   ? fmt::format("callwaiting: {} updated successfully at extension: {}\n", update.value(), number)
                   : "Error at callwaiting update\n";
    });
}

bool grantRejection(Sql& db, std::string_view number) {
    Transaction transaction(db);
    rejectionCodes.remove(db, number);
    if (db.execute("INSERT INTO pbx.extensions_services (extension, service_code) VALUES ($1, 'acr')", number) == 0) {
        return false;
    }
    transaction.commit();
    return true;
}

std::string updateExtensionAcr(Update& update, const std::string& number) {
    return attempt({.log = "Exception at updateExtensionAcr Error: "}, [&] {
        const auto type = extensions.get(update.db, number, "extension_type");
        if (!type) {
            return fmt::format("Ext: {} does not exists", number);
        }
        const bool rejects = isOn(update.value());
        const std::string updated = fmt::format("acr:{} updated successfully at ext: {}", update.value(), number);
        if (equalsIgnoreCase(*type, "siptrunk")) {
            return extensions.set(update.db, number, "anonymous_call_rejection", rejects) ? updated : "";
        }
        if (rejects) {
            return grantRejection(update.db, number) ? updated : "Issue at acr update";
        }
        return rejectionCodes.remove(update.db, number) ? updated : "";
    });
}

constexpr UpdateOption options[] = {
    {"callwaiting", updateCallWaiting, Walk::each, checkCallWaiting},
    {"acr", updateExtensionAcr, Walk::each, needsOnOrOff},
};

}  // namespace

std::optional<UpdatePlan> planIncoming(const Words& words) {
    return planFrom(options, words);
}

}  // namespace trelvon
