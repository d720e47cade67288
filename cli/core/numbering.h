#pragma once

#include <functional>

#include "core/checks.h"
#include "core/keyed_table.h"

// What the dialable numbers of every kind have in common: a row of pbx.extensions, and routing rows in pbx.didmapping.
namespace trelvon {

// The stored `extension_type`; nothing when the number is free. Read only while the connection holds the number's lock
// (a NumberTransaction or a NumberLock), and decided on only while it still does, so that no other command changes the
// kind in between: otherwise it throws std::logic_error, and nothing is decided on a kind that may have changed.
std::optional<std::string> kindOf(Sql& db, std::string_view number);

// The transaction in which one number is made, changed or removed, whole or not at all. No other thread or process
// can make, change or remove the same number until this one is committed or dropped. Hold one at a time. It is never
// a savepoint, whose rollback would let go of the lock while the command goes on: opened within another transaction of
// the connection, it throws std::logic_error before it begins.
class NumberTransaction : public Transaction {
public:
    NumberTransaction(Sql& db, std::string_view number);
};

// The same for a number that is being made: it looks the number up once the lock is held. Every command that makes a
// number claims it first, so a number that no phone can dial (canBeDialled) is refused here, for every kind: this
// throws std::invalid_argument before it begins.
class NumberClaim : public NumberTransaction {
public:
    NumberClaim(Sql& db, std::string_view number);

    // The kind of number that is already there, if any.
    const std::optional<std::string>& inUseAs() const { return inUseAs_; }

private:
    std::optional<std::string> inUseAs_;
};

// A lock of the connection's on one key, without a transaction, for work whose statements each take effect on their
// own, as in an update option. It is the connection's until this guard ends, or until the connection does. The
// session that holds it is not ended by the server for being idle (`idle_session_timeout`), as it is while the work
// waits for a program or another database. When the database cannot be reached the guard holds nothing, and the work
// meets the same failure. When the wait fails otherwise (a lock or statement time-out, a deadlock), the work must not
// run unguarded: until the guard ends, every statement of the thread fails with the same error, on this connection and
// on those to the other databases, and the work answers as it does when its own fails.
class KeyLock {
public:
    KeyLock(const KeyLock&) = delete;
    KeyLock& operator=(const KeyLock&) = delete;
    ~KeyLock();

    // For work that stands on the lock and writes on another connection, whose own failure would not tell that this
    // one was lost: asked last before that write, it throws SqlError, as a lost connection does, unless the server
    // says that the connection holds the lock still. A lock whose answer was lost, or that was never had, is none.
    void requireHeld() const;

    // For such a write made in a transaction of the other connection: its commit, once the write has taken its rows
    // and the lock is known held still. Otherwise requireHeld throws, and the transaction rolls back when it ends.
    // The lock may still be lost while the COMMIT is on its way, which counts as a write that stood on it.
    void commitWhileHeld(Transaction& elsewhere) const;

    // Records that a write elsewhere stood on the lock: a commit in another database, a step of a peer's.
    void standOn() const { stoodOn_ = true; }

    // Whether a write stood on the lock that is not known held now: lost during that write (or its answer), the
    // write may have landed after a later command's, so that what it wrote must be made to follow what is stored,
    // under the lock taken again, as after a lost commit.
    bool isLostAfterItsWrites() const;

protected:
    // The keys of one space are the values of the column that it is named after.
    KeyLock(Sql& db, std::string_view space, std::string_view key);

private:
    Sql& db_;
    std::string_view space_;
    std::string key_;
    bool held_ = false;
    mutable bool stoodOn_ = false;
    std::optional<RefusedStatements> refusal_;
};

// The lock of NumberTransaction, for a number that is being changed.
class NumberLock : public KeyLock {
public:
    NumberLock(Sql& db, std::string_view number) : KeyLock(db, "pbx.extensions", number) {}
};

// The lock of a login of the users database: from a read of what the login holds (its roles, its account) to the
// write that stands on it, as in a change of its agent role, which the switch's agents and tiers follow. Those live in
// another database, which the switch's console changes: while the guard lives, each step that this thread tells the
// switch of an agent stands on the lock, and asks first whether it is held still (requireHeldForAgentSteps). A late
// step's lock, taken again within the first, is the one asked while it lives.
class LoginLock : public KeyLock {
public:
    LoginLock(Sql& users, std::string_view login);
    ~LoginLock();

    // Throws as requireHeld does where the innermost login's lock of this thread is not known held; nothing where the
    // thread holds none.
    static void requireHeldForAgentSteps();
    // After such a step, which then stood on that lock (standOn).
    static void agentStepStoodOnIt();

private:
    const LoginLock* outer_;
};

// The lock of a member group of pbx.m_groupmaster, from the check that the group exists to the write that stands on it:
// a number that joins the group, the group's delete that sweeps its numbers, and its create. Taken before the lock of
// any number, never after, so that a sweep and a number that joins cannot wait for each other.
class GroupLock : public KeyLock {
public:
    GroupLock(Sql& db, std::string_view code) : KeyLock(db, "pbx.m_groupmaster", code) {}
};

// The lock of a DID value, from the check that no number holds it to the write that gives it to one. Taken after the
// number's lock, never before, so that two writers cannot wait for each other.
class DidLock : public KeyLock {
public:
    DidLock(Sql& db, std::string_view did) : KeyLock(db, "pbx.didmapping", did) {}
};

// The lock of what a check reads that a write relies on, from the check to the write: that no record holds a key,
// that no two servers of a kind share a priority, that no shift covers a time. Two commands whose checks read the same
// thing then end as one after the other would, whatever unique index the database has or lacks. The space names
// what is read, as a table ("callcenter.m_shift") or a table and column ("pbx.m_resourceservers.resourcetype"), and
// the key which part of it; the empty key stands for all of it. A record's lock in pbx.extensions is its number's.
// Taken before the check and, where the write is a transaction's, before that transaction, so that it is let go
// only after the commit. The key is the value that the check reads: where the check reads the typed word through the
// server (a number, a lower case), the lock is keyed by what the server makes of it, so that two words that the check
// reads as one take one lock, and a word that the server cannot read so fails here, as it would in the check.
class CheckLock : public KeyLock {
public:
    CheckLock(Sql& db, SqlText space, std::string_view key) : KeyLock(db, space.c_str(), key) {}
    // For a check that compares what `asRead` ("lower($1)") makes of the typed word.
    CheckLock(Sql& db, SqlText space, SqlText asRead, std::string_view typed);
    // The record of the table that the key names, whether there is one or not, by the key as the table reads it.
    CheckLock(Sql& db, const KeyedTable& table, std::string_view key)
        : CheckLock(db, table.name, table.keyAsRead, key) {}
};

// The usual refusal of a number that is not free, without a line feed.
std::string alreadyInUse(std::string_view number, std::string_view kind);

// Makes the number of a feature or alarm code, which has no routing row. The refusal, when the number is not free.
std::optional<std::string> createServiceNumber(Sql& db, std::string_view number, std::string_view kind);

// Gives a new number its one routing row, in place of any that an earlier holder left behind.
void resetRoutingRow(Sql& db, std::string_view number);

// Sets the DID in the number's routing rows, or in a new one when it has none. The caller holds the number's lock
// from its check that the number exists, or a delete meanwhile leaves a routing row without a number. False when no row
// was written.
bool storeDid(Sql& db, std::string_view number, std::string_view did);

// The refusal of a word that is no DID, without the word: the number keeps its own DID. What `extension update`
// answers after the word.
inline constexpr char didRefusal[] = "error didnumber should be numeric";

// Whether the typed word can be a DID (or a DOD) or `reset`, wherever one is written: a whole number, as
// `extension update` has always asked. So neither the empty word that two blanks leave, which is the text of the
// routing rows of numbers without one, nor a control character or a digit beyond ASCII (fullwidth, superscript) is.
inline bool isDidWord(std::string_view typed) {
    return isNumeric(typed) || isReset(typed);
}

// Runs `give`, the write that gives a number the DID, unless a number holds the DID already: then nothing is written,
// and the answer is the refusal that names the holder, with a line feed. A word that is no DID is refused, as
// didRefusal, also in a line that was queued before the check. The one given it counts too, except for a
// writer that names it as `mayHoldIt`, for which its own DID given again is no refusal. The caller holds the number's
// lock from its check that the number exists; the DID's is taken here, after it, and held to the write, so that no
// other writer gives the DID between this check and the write.
std::string giveDidUnlessHeld(Sql& db, std::string_view did, const std::function<std::string()>& give,
                              std::string_view mayHoldIt = {});

// storeDid for a DID or `reset` as typed, through that check, with the usual reply.
std::string giveDidAndAnswer(Sql& db, std::string_view number, std::string_view typed, std::string_view mayHoldIt = {});

// The number that holds the DID; empty when none does, and when the look-up fails.
std::string getdidnumber(Sql& db, std::string_view did);

}  // namespace trelvon
