#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sql_text.h"

namespace trelvon {

// A statement failed.
class SqlError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// The server could not be reached, or turned the account away. No statement was sent.
class ConnectionError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// A statement's parameter. It travels as text and the server converts it to the type that its place asks for.
class SqlValue {
public:
    SqlValue(std::nullopt_t) {}
    SqlValue(std::string_view text) : text_(text) {}
    SqlValue(const std::string& text) : text_(text) {}
    SqlValue(const char* text) : text_(text) {}
    template <std::integral Integer>
    SqlValue(Integer number) : text_(std::to_string(number)) {}
    template <std::integral Flag>
        requires std::same_as<Flag, bool>
    SqlValue(Flag flag) : text_(flag ? "true" : "false") {}
    template <typename T>
    SqlValue(const std::optional<T>& value) : SqlValue(value ? SqlValue(*value) : SqlValue(std::nullopt)) {}

    // For a BLOB column of MySQL.
    static SqlValue binary(std::string_view bytes);

    const std::optional<std::string>& text() const { return text_; }
    bool isBinary() const { return binary_; }

private:
    std::optional<std::string> text_;
    bool binary_ = false;
};

// One row of a result. Null reads as the empty text, 0 or false; a column that is not there is an SqlError.
class Row {
public:
    using Cells = std::vector<std::optional<std::string>>;

    Row(std::shared_ptr<const std::vector<std::string>> columns, Cells cells);

    std::string text(std::string_view column, std::string_view whenNull = "") const;
    std::int64_t integer(std::string_view column) const;
    bool flag(std::string_view column) const;
    bool isNull(std::string_view column) const;
    // Every cell, in the order of the columns.
    std::vector<std::string> texts() const;

private:
    const std::optional<std::string>& cell(std::string_view column) const;

    std::shared_ptr<const std::vector<std::string>> columns_;
    Cells cells_;
};

using Rows = std::vector<Row>;

struct DatabaseAddress {
    // jdbc:postgresql://host:port/name or jdbc:mysql://host:port/name
    std::string url;
    std::string user;
    std::string password;
    std::string applicationName;
    // Told the reason when the connection cannot be made.
    std::function<void(const std::string&)> onConnectionError;
};

// A server that has let a connection in and then sends or takes nothing of a statement for so long counts as lost:
// the statement fails with SqlError, and the connection with it. The wait of executeUntil() has no such bound, nor,
// for PostgreSQL, a statement that the server says waits for a lock (lockQuestionLimit).
inline constexpr std::chrono::seconds statementSilenceLimit{15};

// As endProgramsOnNotice() and endProgramsBy() of platform/process.h, for every wait for a database server, on any
// connection: from a stop on, a connect or a statement that is still waited for at the deadline is given up, and one
// that begins later is waited for lastWordsAfterAStop at most; either is then a lost connection. The descriptor turns
// readable at the stop, so that a wait learns of the deadline at once; the clock's epoch lifts the deadline. Safe in a
// signal handler.
inline constexpr std::chrono::milliseconds lastWordsAfterAStop{250};
void endDatabaseWaitsOnNotice(int descriptor) noexcept;
void endDatabaseWaitsBy(std::chrono::steady_clock::time_point deadline) noexcept;

// For a connection's own waits: the descriptor of endDatabaseWaitsOnNotice(), negative while there is none; and when
// a wait that learns of the stop now must end, nothing before a stop.
int databaseStopNotice() noexcept;
std::optional<std::chrono::steady_clock::time_point> databaseWaitsEndAt() noexcept;

// When a statement that waits, such as for a lock, is given up: once the descriptor turns readable, or at the deadline.
// The server is then asked to cancel it, and it fails with SqlError unless it has ended meanwhile; a server that does
// not answer the cancel is then waited for as for any statement. A negative descriptor is not watched.
struct WaitEnd {
    int descriptor = -1;
    std::optional<std::chrono::steady_clock::time_point> deadline;
};

// A connection, made when the first statement needs it and tried only once. A server that did not answer within the
// client's limit, at the connect or at a statement, is not waited for again in the same command (see PeersOfACommand):
// a connection to it that the command makes later fails at once with ConnectionError. No wait for the server is longer
// than its limit, and a stop ends each (endDatabaseWaitsBy).
class Database {
public:
    struct Result {
        Rows rows;
        std::int64_t changed = 0;
    };

    explicit Database(DatabaseAddress address);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    virtual ~Database();

    // Connects now, for the caller that must know before it starts on something.
    void connect();
    // Sends a statement now and throws as it fails, for the caller that must know that the server answers before it
    // does what cannot be taken back: connect() returns at once for a connection that has broken since it was made.
    void checkAnswers();

    // The number of rows changed.
    template <typename... Values>
    std::int64_t execute(SqlText statement, const Values&... values) {
        return run(statement, {SqlValue(values)...}).changed;
    }

    template <typename... Values>
    Rows query(SqlText statement, const Values&... values) {
        return run(statement, {SqlValue(values)...}).rows;
    }

    template <typename... Values>
    bool exists(SqlText statement, const Values&... values) {
        return !query(statement, values...).empty();
    }

    // The first cell of every row.
    template <typename... Values>
    std::vector<std::string> column(SqlText statement, const Values&... values) {
        return firstCells(query(statement, values...));
    }

    // The first cell of the last row; nothing when there is no row.
    template <typename... Values>
    std::optional<std::string> value(SqlText statement, const Values&... values) {
        const auto cells = column(statement, values...);
        return cells.empty() ? std::nullopt : std::optional(cells.back());
    }

    // The same as execute(), for a statement that may wait long, such as for a lock, without the bound of
    // statementSilenceLimit. Only PostgreSQL gives it up so; MySQL's time-out of reading bounds every statement.
    template <typename... Values>
    std::int64_t executeUntil(const WaitEnd& end, SqlText statement, const Values&... values) {
        return run(statement, {SqlValue(values)...}, &end).changed;
    }

    Result run(SqlText statement, const std::vector<SqlValue>& values, const WaitEnd* end = nullptr);

    // After a failed statement: whether the connection could not be made or has broken off, rather than the server
    // refusing the statement on a working connection.
    bool isLost() const { return connectionError_.has_value() || (connected_ && isBroken()); }

    // Whether a statement may have reached the server: false while no connection was made, as then none was sent.
    bool wasReached() const { return connected_; }

    // Whether a Transaction is open on the connection, so that a new one would be a savepoint within it.
    bool inTransaction() const { return openTransactions_ > 0; }

private:
    friend class Transaction;

    static std::vector<std::string> firstCells(const Rows& rows);

    virtual void open(const DatabaseAddress& address) = 0;
    virtual Result send(SqlText statement, std::span<const SqlValue> values, const WaitEnd* end) = 0;
    // After a failed statement: whether the connection has broken off with it.
    virtual bool isBroken() const = 0;
    // How long the client waits for the server to let it in, and for a statement's answer: nothing where it waits
    // for as long as the statement takes.
    virtual std::chrono::milliseconds connectLimit() const = 0;
    virtual std::optional<std::chrono::milliseconds> statementLimit() const = 0;

    // Records the server as silent for the rest of the command, where a failure took at least the limit: the clients
    // count their limits in whole seconds, so a second less.
    void noteWhetherSilent(std::chrono::steady_clock::time_point asked, std::chrono::milliseconds limit) const;

    DatabaseAddress address_;
    bool connected_ = false;
    std::optional<std::string> connectionError_;
    int openTransactions_ = 0;
};

// While it lives, every statement that this thread sends, on any connection, fails at once with the given message,
// without reaching the server: work that must not run then answers as it does when its own statement fails, and
// stops before it changes anything in any database.
class RefusedStatements {
public:
    explicit RefusedStatements(std::string message);
    RefusedStatements(const RefusedStatements&) = delete;
    RefusedStatements& operator=(const RefusedStatements&) = delete;
    ~RefusedStatements();

    // The message of the innermost refusal of this thread; nothing when none lives.
    static const std::string* current();

private:
    std::string message_;
    RefusedStatements* outer_;
};

// Tells which databases this thread could not connect to, or lost a connection to, while the watch lives. The work
// done on such a connection may have stopped halfway.
class ConnectionWatch {
public:
    // Whether the watches around this one hear of its losses too. One that keeps them is for optional work, whose
    // failure stops nothing: a database that it could not reach leaves nothing halfway that running it again would
    // mend.
    enum class Losses { shared, kept };

    explicit ConnectionWatch(Losses losses = Losses::shared);
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;
    ~ConnectionWatch();

    // Each address once, in the order in which it was lost, and without its error callback.
    const std::vector<DatabaseAddress>& losses() const { return losses_; }

private:
    friend class Database;

    static void reportLoss(const DatabaseAddress& address);

    std::vector<DatabaseAddress> losses_;
    Losses reach_;
    ConnectionWatch* outer_;
};

// Rolls back unless it was committed. Inside another transaction it is a savepoint.
class Transaction {
public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void commit();

private:
    Database& db_;
    bool nested_;
    bool committed_ = false;
};

}  // namespace trelvon
