#include "core/numbering.h"

#include <utility>

#include "core/checks.h"
#include "core/failure.h"
#include "core/options.h"
#include "core/stopping.h"
#include "core/tables.h"

namespace trelvon {
namespace {

// Waits for a lock, taken by the statement. A wait that began before a stop ends at the stop, and one that began after
// it at the stop's deadline: the number at hand is then left undone, and the wait fails as a statement does.
void waitForLock(Sql& db, SqlText lock, std::string_view space, std::string_view key) {
    const auto deadline = stopDeadline();
    try {
        db.executeUntil({.descriptor = deadline ? -1 : stopNotice(), .deadline = deadline}, lock, space, key);
    } catch (const SqlError&) {
        if (!askedToStop() || db.isLost()) {
            throw;
        }
        leaveTheRest();
        throw SqlError(
            fmt::format("the wait for the lock of {} {} was given up, as this process was asked to stop", space, key));
    }
}

// The connection, for a transaction that is to hold the number's lock to its end.
Sql& outsideAnyTransaction(Sql& db, std::string_view number) {
    if (db.inTransaction()) {
        throw std::logic_error(
            fmt::format("the lock of {} would be taken in a savepoint, which a rollback lets go of", number));
    }
    return db;
}

// No command makes a number that no phone can dial, and such a number is refused before anything is done for it.
std::string_view dialable(std::string_view number) {
    if (!canBeDialled(number)) {
        throw std::invalid_argument(fmt::format("\"{}\" is no number that a phone can dial", number));
    }
    return number;
}

}  // namespace

// The lock is asked of the server in the same statement, so that a lock that a rolled back savepoint or a lost session
// has let go of counts as none.
std::optional<std::string> kindOf(Sql& db, std::string_view number) {
    const Rows rows = db.query(
        "SELECT EXISTS (SELECT FROM pg_locks WHERE locktype = 'advisory' AND granted AND pid = pg_backend_pid()"
        " AND classid = hashtext('pbx.extensions')::oid AND objid = hashtext($1)::oid AND objsubid = 2) AS locked,"
        " (SELECT extension_type FROM pbx.extensions WHERE extension = $1) AS kind",
        number);
    if (rows.empty() || !rows.back().flag("locked")) {
        throw std::logic_error(fmt::format("the kind of {} was read without the number's lock", number));
    }
    if (rows.back().isNull("kind")) {
        return std::nullopt;
    }
    return rows.back().text("kind");
}

NumberTransaction::NumberTransaction(Sql& db, std::string_view number)
    : Transaction(outsideAnyTransaction(db, number)) {
    waitForLock(db, "SELECT pg_advisory_xact_lock(hashtext($1), hashtext($2))", "pbx.extensions", number);
}

// The look-up is a statement of its own, so that it sees what the lock's last holder has committed.
NumberClaim::NumberClaim(Sql& db, std::string_view number)
    : NumberTransaction(db, dialable(number)), inUseAs_(kindOf(db, number)) {}

KeyLock::KeyLock(Sql& db, std::string_view space, std::string_view key) : db_(db), space_(space), key_(key) {
    if (RefusedStatements::current() != nullptr) {
        // Inside work that is refused already, such as a DID's lock after its number's: nothing runs to guard.
        return;
    }
    try {
        // A server that ends idle sessions would end the lock with this one while nothing of the work shows it.
        waitForLock(db,
                    "SELECT pg_advisory_lock(hashtext($1), hashtext($2)),"
                    " CASE WHEN current_setting('idle_session_timeout', true) IS NOT NULL"
                    " THEN set_config('idle_session_timeout', '0', false) END",
                    space_, key_);
        held_ = true;
    } catch (const ConnectionError&) {
        // The work that follows gets the same error, and answers it as it would without the lock.
    } catch (const SqlError& error) {
        if (!db.isLost()) {
            objlog.error("Could not wait for the lock of {} {}: {}", space_, key_, error.what());
            refusal_.emplace(error.what());
        }
    }
}

void KeyLock::requireHeld() const {
    bool held = false;
    try {
        held = db_.exists(
            "SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND granted AND pid = pg_backend_pid()"
            " AND classid = hashtext($1)::oid AND objid = hashtext($2)::oid AND objsubid = 2",
            space_, key_);
    } catch (const std::exception& error) {
        throw SqlError(fmt::format("the lock of {} {} is not known held: {}", space_, key_, error.what()));
    }
    if (!held) {
        throw SqlError(fmt::format("the lock of {} {} is no longer held", space_, key_));
    }
}

namespace {

// The key that a check compares, as the server reads the typed word through `asRead`.
std::string keyAsRead(Sql& db, SqlText asRead, std::string_view typed) {
    if (std::string_view(asRead.c_str()) == "$1") {
        return std::string(typed);
    }
    return db.value(SqlText::compose("SELECT ({})::text", {asRead}), typed).value_or("");
}

}  // namespace

CheckLock::CheckLock(Sql& db, SqlText space, SqlText asRead, std::string_view typed)
    : KeyLock(db, space.c_str(), keyAsRead(db, asRead, typed)) {}

namespace {

thread_local const LoginLock* innermostLoginLock = nullptr;

}  // namespace

LoginLock::LoginLock(Sql& users, std::string_view login)
    : KeyLock(users, "m_user", login), outer_(std::exchange(innermostLoginLock, this)) {}

LoginLock::~LoginLock() {
    innermostLoginLock = outer_;
}

void LoginLock::requireHeldForAgentSteps() {
    if (innermostLoginLock != nullptr) {
        innermostLoginLock->requireHeld();
    }
}

void LoginLock::agentStepStoodOnIt() {
    if (innermostLoginLock != nullptr) {
        innermostLoginLock->standOn();
    }
}

void KeyLock::commitWhileHeld(Transaction& elsewhere) const {
    requireHeld();
    standOn();
    elsewhere.commit();
}

bool KeyLock::isLostAfterItsWrites() const {
    if (!stoodOn_) {
        return false;
    }
    try {
        requireHeld();
        return false;
    } catch (const SqlError& error) {
        objlog.error("A write stood on a lock that is lost now: {}", error.what());
        return true;
    }
}

KeyLock::~KeyLock() {
    refusal_.reset();
    try {
        if (held_) {
            db_.execute("SELECT pg_advisory_unlock(hashtext($1), hashtext($2))", space_, key_);
        }
    } catch (const std::exception&) {
        // The connection is gone, and the server has let go of the lock with it.
    }
}

std::string alreadyInUse(std::string_view number, std::string_view kind) {
    return fmt::format("Number: {} Type: {} already in use", number, kind);
}

std::optional<std::string> createServiceNumber(Sql& db, std::string_view number, std::string_view kind) {
    NumberClaim claim(db, number);
    if (const auto& holder = claim.inUseAs()) {
        return alreadyInUse(number, *holder);
    }
    db.execute("INSERT INTO pbx.extensions (extension, extension_type, data) VALUES ($1, $2, 'pbxservice')", number,
               kind);
    claim.commit();
    return std::nullopt;
}

void resetRoutingRow(Sql& db, std::string_view number) {
    tables::routingRows.remove(db, number);
    db.execute("INSERT INTO pbx.didmapping (ext_number) VALUES ($1)", number);
}

bool storeDid(Sql& db, std::string_view number, std::string_view did) {
    if (tables::routingRows.has(db, number)) {
        return tables::routingRows.set(db, number, "did_number", did);
    }
    return db.execute("INSERT INTO pbx.didmapping (ext_number, did_number) VALUES ($1, $2)", number, did) > 0;
}

std::string giveDidUnlessHeld(Sql& db, std::string_view did, const std::function<std::string()>& give,
                              std::string_view mayHoldIt) {
    // Also for a line that was queued before the word was refused there.
    if (!isDidWord(did)) {
        return didRefusal;
    }
    const DidLock lock(db, did);
    if (const std::string holder = getdidnumber(db, did); !holder.empty() && holder != mayHoldIt) {
        return fmt::format("Did Number {} Already Define with {} extension.\n", did, holder);
    }
    return give();
}

std::string giveDidAndAnswer(Sql& db, std::string_view number, std::string_view typed, std::string_view mayHoldIt) {
    return giveDidUnlessHeld(
        db, typed,
        [&] {
            if (!storeDid(db, number, emptyOnReset(typed))) {
                const bool hasRow = tables::routingRows.has(db, number);
                return fmt::format("\nNo update for {} did number {} {}", number, typed, hasRow ? "update" : "updated");
            }
            return fmt::format("\n{} did number {} updated", number, typed);
        },
        mayHoldIt);
}

std::string getdidnumber(Sql& db, std::string_view did) {
    try {
        return db.value("SELECT ext_number FROM pbx.didmapping WHERE did_number = $1", did).value_or("");
    } catch (const std::exception& error) {
        objlog.error("On getdidnumber {}", kindAndMessage(error));
        return "";
    }
}

}  // namespace trelvon
