#pragma once

#include "core/keyed_table.h"

// What the dialable numbers of every kind have in common: a row of pbx.extensions, and routing rows in pbx.didmapping.
namespace trelvon {

// The stored `extension_type`; nothing when the number is free.
std::optional<std::string> kindOf(Sql& db, std::string_view number);

// The transaction in which one number is made. It looks the number up, and no other thread or process can claim the
// same number until this one is committed or dropped.
class NumberClaim {
public:
    NumberClaim(Sql& db, std::string_view number);

    // The kind of number that is already there, if any.
    const std::optional<std::string>& inUseAs() const { return inUseAs_; }
    void commit() { transaction_.commit(); }

private:
    Transaction transaction_;
    std::optional<std::string> inUseAs_;
};

// The usual refusal of a number that is not free, without a line feed.
std::string alreadyInUse(std::string_view number, std::string_view kind);

// Makes the number of a feature or alarm code, which has no routing row. The refusal, when the number is not free.
std::optional<std::string> createServiceNumber(Sql& db, std::string_view number, std::string_view kind);

// Gives a new number its one routing row, in place of any that an earlier holder left behind.
void resetRoutingRow(Sql& db, std::string_view number);

// Deletes a number of the table's kind and its routing rows: both or neither. False when there is no such number.
bool releaseNumber(Sql& db, const KeyedTable& numbersOfKind, std::string_view number);

// Sets the DID in the number's routing rows, or in a new one when it has none. False when no row was written.
bool storeDid(Sql& db, std::string_view number, std::string_view did);

// The same for a DID or `reset` as typed, with the usual reply.
std::string storeDidAndAnswer(Sql& db, std::string_view number, std::string_view typed);

// The number that holds the DID; empty when none does, and when the look-up fails.
std::string getdidnumber(Sql& db, std::string_view did);

}  // namespace trelvon
