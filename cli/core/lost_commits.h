#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/sql.h"

// A commit that fails with its connection may have landed all the same: the server can have committed before the
// connection broke, and only its answer be lost. What was changed outside the main database must then stay, or go,
// with what the main database in fact holds.
namespace trelvon {

// How a change is made again after a lost commit: in the number's transaction, or, for a change that runs programs,
// which can take longer than the server lets a transaction idle, under the number's lock outside any transaction, in
// the transactions that the change makes itself.
enum class MadeAgain { inTransaction, outsideTransaction };

// Runs the work in the number's transaction on a new connection to the main database, and commits. The number's lock
// is held by the lost transaction until the server has ended it, so the work sees that transaction committed or rolled
// back, never still running. The work's result; nothing, with a log line, when the main database cannot be reached or
// the work fails. Outside a transaction, the work's first step must be a statement: it fails when the lock does.
std::optional<bool> afterLostCommit(std::string_view number, const std::function<bool(Sql&)>& work,
                                    MadeAgain how = MadeAgain::inTransaction);

// Commits the transaction of a change to the number whose other stores hold the change already. When the commit is
// lost with its connection, whether it landed or not, the change is made again on a new connection, so that the main
// database ends as the other stores are. Throws the commit's error when the server refused the commit on a working
// connection, when the main database cannot be reached again, and when the change finds nothing to change there.
void commitOrMakeAgain(Transaction& transaction, Sql& db, std::string_view number,
                       const std::function<bool(Sql&)>& change, MadeAgain how = MadeAgain::inTransaction);

// Whether the number has its row, once its lost transaction has ended; nothing when that cannot be known.
std::optional<bool> isStoredAfterLostCommit(std::string_view number);

// Commits the transaction that makes a new number whose other stores hold it already. When the commit fails and the
// row is known not to be there, takeBack takes back what the other stores hold. When the commit is lost and what it
// left cannot be known, they stay as they are, as they would after a kill just before the commit, so that the same
// create run again finishes the number or finds it whole. Throws the commit's error unless it had landed.
void commitNewNumber(Transaction& transaction, Sql& db, std::string_view number, const std::function<void()>& takeBack);

}  // namespace trelvon
