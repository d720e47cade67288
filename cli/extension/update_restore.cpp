#include "core/cipher.h"
#include "core/kit.h"
#include "core/switch_console.h"
#include "extension/defaults.h"
#include "extension/proxy.h"
#include "extension/stored_file.h"
#include "extension/update.h"

// Rebuilds the directory files or the proxy's subscribers of all extensions from their rows.
namespace trelvon {
namespace {

constexpr char directoryUsage[] = "error-extension command use: extension update restore directory\n";
constexpr char sipUserUsage[] = "extension command use: extension update  restore sipuser \n";
constexpr char directoryLog[] = "Exception at restoreDirectory Error: ";

bool deciphers(const Row& row) {
    try {
        decryptContains(row.text("sip_password"));
        return true;
    } catch (const std::exception& error) {
        objlog.error("{}the password of {}: {}", directoryLog, row.text("extension"), error.what());
        return false;
    }
}

std::string restoreDirectory(Update& update, const std::string& /*number*/) {
    if (update.domain().empty()) {
        return std::string(noSipDomainReply);
    }
    return attempt({.log = directoryLog, .reply = "\n"}, [&] {
        const Rows rows = update.db.query(
            "SELECT * FROM pbx.extensions WHERE extension_type IN"
            " ('phone', 'fax', 'emergencyphone', 'ocgroup', 'dispatcher', 'siptrunk', 'agent')");
        std::size_t written = 0;
        for (const Row& row : rows) {
            if (deciphers(row)) {
                writeFileFromRow(row, update.domain());
                ++written;
            }
        }
        update.needsReload = written > 0;
        return written > 0 && written == rows.size() ? " restored successfully\n" : "\n";
    });
}

// Empty when only the default PIN is left.
std::string defaultSipPassword(const appConfig& config) {
    const std::string password = getDefaultconfigPassword();
    return password.empty() ? config.getSipPassword().value_or("") : password;
}

// The old subscriber goes only once it is known that the new one can be asked for.
bool executeRestoreSipUser(Update& update, const Row& row, const std::string& defaultPassword) {
    const std::string number = row.text("extension");
    try {
        std::string password = decryptContains(row.text("sip_password"));
        if (password.empty()) {
            password = defaultPassword.empty() ? update.config.getDefaultpin() : defaultPassword;
        }
        if (!isProxyNumber(number) || !isProxyPassword(password)) {
            throw std::invalid_argument("the number or its password is not fit for kamctl");
        }
        update.db.execute("DELETE FROM subscriber WHERE username = $1", number);
        return createKamailioExt(number, password);
    } catch (const std::exception& error) {
        objlog.error("Exception at executeRestoreSipUser Error: {} (extension {})", error.what(), number);
        return false;
    }
}

std::string restoreSipUser(Update& update, const std::string& /*number*/) {
    return attempt({.log = "Exception at restoreSipUser Error: ", .reply = "\n"}, [&] {
        const Rows rows = update.db.query(
            "SELECT extension, sip_password FROM pbx.extensions"
            " WHERE extension_type IN ('phone', 'fax', 'emergencyphone', 'agent')");
        const std::string defaultPassword = defaultSipPassword(update.config);
        bool allRestored = true;
        for (const Row& row : rows) {
            allRestored &= executeRestoreSipUser(update, row, defaultPassword);
        }
        return allRestored ? " restored Sip User successfully\n" : "\n";
    });
}

}  // namespace

UpdatePlan planSystemRestore(const Words& words) {
    const std::string& what = words[3];
    const bool hasMoreWords = words.size() > 4;
    if (equalsIgnoreCase(what, "directory")) {
        return {restoreDirectory, Walk::once, hasMoreWords ? Refusal(directoryUsage) : std::nullopt};
    }
    if (equalsIgnoreCase(what, "sipuser")) {
        return {restoreSipUser, Walk::once,
                hasMoreWords ? Refusal(fmt::format("error-{}", sipUserUsage)) : std::nullopt};
    }
    return {.refusal = fmt::format("{}{}", directoryUsage, sipUserUsage)};
}

}  // namespace trelvon
