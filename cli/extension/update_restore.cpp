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

constexpr SqlText kindsWithFiles =
    "extension_type IN ('phone', 'fax', 'emergencyphone', 'ocgroup', 'dispatcher', 'siptrunk', 'agent')";

// The row is read again under the number's lock, so that a number deleted meanwhile does not get its file back.
// False when the row's password does not decipher; a number that is gone needs nothing.
bool restoreFile(Update& update, const std::string& number, std::size_t& written) {
    const NumberLock lock(update.db, number);
    const Rows rows = update.db.query(
        SqlText::compose("SELECT * FROM pbx.extensions WHERE extension = $1 AND {}", {kindsWithFiles}), number);
    for (const Row& row : rows) {
        if (!deciphers(row)) {
            return false;
        }
        writeFileFromRow(row, update.domain());
        ++written;
    }
    return true;
}

std::string restoreDirectory(Update& update, const std::string& /*number*/) {
    if (update.domain().empty()) {
        return std::string(noSipDomainReply);
    }
    return attempt({.log = directoryLog, .reply = "\n"}, [&] {
        const std::vector<std::string> numbers = update.db.column(
            SqlText::compose("SELECT DISTINCT extension FROM pbx.extensions WHERE {}", {kindsWithFiles}));
        std::size_t written = 0;
        std::size_t restored = 0;
        for (const std::string& number : numbers) {
            if (leaveTheRest()) {
                break;
            }
            restored += restoreFile(update, number, written) ? 1 : 0;
        }
        update.needsReload = written > 0;
        // The numbers that a stop left make the restore a failure, as those whose file could not be written do.
        return written > 0 && restored == numbers.size() ? " restored successfully\n" : "\n";
    });
}

// Empty when only the default PIN is left.
std::string defaultSipPassword(const appConfig& config) {
    const std::string password = getDefaultconfigPassword();
    return password.empty() ? config.getSipPassword().value_or("") : password;
}

// The old subscriber goes only once it is known that the new one can be asked for, and that kamctl will be run to ask
// for it: when it cannot be started, or ran out of time earlier in the restore, the number keeps its subscriber and
// counts as not restored.
bool executeRestoreSipUser(Update& update, const Row& row, const std::string& defaultPassword) {
    const std::string number = row.text("extension");
    try {
        std::string password = decryptContains(row.text("sip_password"));
        if (password.empty()) {
            password = defaultPassword.empty() ? update.config.getDefaultpin() : defaultPassword;
        }
        requireFitForKamctl(number, password);
        requireKamctl();
        update.db.execute("DELETE FROM subscriber WHERE username = $1", number);
        return createKamailioExt(number, password);
    } catch (const std::exception& error) {
        objlog.error("Exception at executeRestoreSipUser Error: {} (extension {})", error.what(), number);
        return false;
    }
}

std::string restoreSipUser(Update& update, const std::string& /*number*/) {
    return attempt({.log = "Exception at restoreSipUser Error: ", .reply = "\n"}, [&] {
        constexpr SqlText kindsWithSubscribers = "extension_type IN ('phone', 'fax', 'emergencyphone', 'agent')";
        const std::vector<std::string> numbers = update.db.column(
            SqlText::compose("SELECT DISTINCT extension FROM pbx.extensions WHERE {}", {kindsWithSubscribers}));
        const std::string defaultPassword = defaultSipPassword(update.config);
        bool allRestored = true;
        // As for the files, a number deleted meanwhile does not get its subscriber back.
        for (const std::string& number : numbers) {
            if (leaveTheRest()) {
                allRestored = false;
                break;
            }
            const NumberLock lock(update.db, number);
            const Rows rows = update.db.query(
                SqlText::compose("SELECT extension, sip_password FROM pbx.extensions WHERE extension = $1 AND {}",
                                 {kindsWithSubscribers}),
                number);
            for (const Row& row : rows) {
                allRestored &= executeRestoreSipUser(update, row, defaultPassword);
            }
        }
        return allRestored ? " restored Sip User successfully\n" : "\n";
    });
}

}  // namespace

UpdatePlan planSystemRestore(const Words& words) {
    const std::string& what = words[3];
    const bool hasMoreWords = words.size() > 4;
    if (equalsIgnoreCase(what, "directory")) {
        return {restoreDirectory, Walk::system, hasMoreWords ? Refusal(directoryUsage) : std::nullopt};
    }
    if (equalsIgnoreCase(what, "sipuser")) {
        return {restoreSipUser, Walk::system,
                hasMoreWords ? Refusal(fmt::format("error-{}", sipUserUsage)) : std::nullopt};
    }
    return {.refusal = fmt::format("{}{}", directoryUsage, sipUserUsage)};
}

}  // namespace trelvon
