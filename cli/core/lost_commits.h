#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/sql.h"

// A commit that fails with its connection may have landed all the same: the server can have committed before the
// connection broke, and only its answer be lost. What was changed outside the main database must then stay, or go,
// with what the main database in fact holds.
namespace trelvon {

// Runs the work in the number's transaction on a new connection to the main database, and commits. The number's lock
// is held by the lost transaction until the server has ended it, so the work sees that transaction committed or rolled
// back, never still running. The work's result; nothing, with a log line, when the main database cannot be reached or
// the work fails.
std::optional<bool> afterLostCommit(std::string_view number, const std::function<bool(Sql&)>& work);
// The same on a new connection that the caller has made, and goes on using.
std::optional<bool> afterLostCommit(Sql& db, std::string_view number, const std::function<bool(Sql&)>& work);

// Whether the number has its row, once its lost transaction has ended; nothing when that cannot be known.
std::optional<bool> isStoredAfterLostCommit(std::string_view number);

}  // namespace trelvon
