#include "platform/database.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/peers_of_a_command.h"
#include "platform/text.h"

namespace trelvon {

SqlValue SqlValue::binary(std::string_view bytes) {
    SqlValue value(bytes);
    value.binary_ = true;
    return value;
}

Row::Row(std::shared_ptr<const std::vector<std::string>> columns, Cells cells)
    : columns_(std::move(columns)), cells_(std::move(cells)) {}

const std::optional<std::string>& Row::cell(std::string_view column) const {
    const auto found = std::ranges::find(*columns_, column);
    if (found == columns_->end()) {
        throw SqlError("the result has no column " + std::string(column));
    }
    return cells_[found - columns_->begin()];
}

std::string Row::text(std::string_view column, std::string_view whenNull) const {
    return cell(column).value_or(std::string(whenNull));
}

std::int64_t Row::integer(std::string_view column) const {
    const auto number = parseLong(text(column, "0"));
    if (!number) {
        throw SqlError("the column " + std::string(column) + " holds no whole number");
    }
    return *number;
}

bool Row::flag(std::string_view column) const {
    const auto value = text(column);
    return value == "t" || value == "true" || value == "1";
}

bool Row::isNull(std::string_view column) const {
    return !cell(column);
}

std::vector<std::string> Row::texts() const {
    std::vector<std::string> texts;
    texts.reserve(cells_.size());
    for (const auto& value : cells_) {
        texts.push_back(value.value_or(""));
    }
    return texts;
}

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> stopDescriptor = -1;
// As a count of the clock's ticks; zero before a stop.
std::atomic<Clock::rep> stopDeadline = 0;
static_assert(std::atomic<Clock::rep>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");

}  // namespace

void endDatabaseWaitsOnNotice(int descriptor) noexcept {
    stopDescriptor = descriptor;
}

void endDatabaseWaitsBy(std::chrono::steady_clock::time_point deadline) noexcept {
    stopDeadline = deadline.time_since_epoch().count();
}

int databaseStopNotice() noexcept {
    return stopDescriptor;
}

std::optional<std::chrono::steady_clock::time_point> databaseWaitsEndAt() noexcept {
    const Clock::rep ticks = stopDeadline;
    if (ticks == 0) {
        return std::nullopt;
    }
    return std::max(Clock::time_point(Clock::duration(ticks)), Clock::now() + lastWordsAfterAStop);
}

Database::Database(DatabaseAddress address) : address_(std::move(address)) {}

Database::~Database() = default;

void Database::connect() {
    if (connected_) {
        return;
    }
    if (connectionError_) {
        ConnectionWatch::reportLoss(address_);
        throw ConnectionError(*connectionError_);
    }
    const auto asked = std::chrono::steady_clock::now();
    try {
        if (const PeersOfACommand* peers = PeersOfACommand::current();
            peers != nullptr && peers->silentDatabases.contains(address_.url)) {
            throw ConnectionError(
                "the database did not answer in time earlier in this command, and is not waited for "
                "again");
        }
        open(address_);
        connected_ = true;
    } catch (const ConnectionError& error) {
        noteWhetherSilent(asked, connectLimit());
        ConnectionWatch::reportLoss(address_);
        connectionError_ = error.what();
        if (address_.onConnectionError) {
            address_.onConnectionError(*connectionError_);
        }
        throw;
    }
}

void Database::checkAnswers() {
    run("SELECT 1", {});
}

Database::Result Database::run(SqlText statement, const std::vector<SqlValue>& values, const WaitEnd* end) {
    if (const std::string* refusal = RefusedStatements::current()) {
        throw SqlError(*refusal);
    }
    connect();
    const auto asked = std::chrono::steady_clock::now();
    try {
        return send(statement, values, end);
    } catch (const SqlError&) {
        if (isBroken()) {
            ConnectionWatch::reportLoss(address_);
            if (const auto limit = statementLimit()) {
                noteWhetherSilent(asked, *limit);
            }
        }
        throw;
    }
}

void Database::noteWhetherSilent(std::chrono::steady_clock::time_point asked, std::chrono::milliseconds limit) const {
    using namespace std::chrono_literals;
    PeersOfACommand* const peers = PeersOfACommand::current();
    // After a stop, the command only finishes the number at hand, which does not wait for the server again.
    if (peers != nullptr && (std::chrono::steady_clock::now() - asked >= limit - 1s || stopDeadline != 0)) {
        peers->silentDatabases.insert(address_.url);
    }
}

std::vector<std::string> Database::firstCells(const Rows& rows) {
    std::vector<std::string> cells;
    cells.reserve(rows.size());
    for (const Row& row : rows) {
        cells.push_back(row.texts().at(0));
    }
    return cells;
}

namespace {

thread_local ConnectionWatch* innermostWatch = nullptr;
thread_local RefusedStatements* innermostRefusal = nullptr;

}  // namespace

ConnectionWatch::ConnectionWatch(Losses losses) : reach_(losses), outer_(innermostWatch) {
    innermostWatch = this;
}

ConnectionWatch::~ConnectionWatch() {
    innermostWatch = outer_;
}

void ConnectionWatch::reportLoss(const DatabaseAddress& address) {
    const auto same = [&](const DatabaseAddress& lost) {
        return lost.url == address.url && lost.user == address.user && lost.password == address.password;
    };
    for (ConnectionWatch* watch = innermostWatch; watch != nullptr; watch = watch->outer_) {
        if (std::ranges::none_of(watch->losses_, same)) {
            watch->losses_.push_back({.url = address.url,
                                      .user = address.user,
                                      .password = address.password,
                                      .applicationName = address.applicationName});
        }
        if (watch->reach_ == Losses::kept) {
            break;
        }
    }
}

RefusedStatements::RefusedStatements(std::string message)
    : message_(std::move(message)), outer_(std::exchange(innermostRefusal, this)) {}

RefusedStatements::~RefusedStatements() {
    innermostRefusal = outer_;
}

const std::string* RefusedStatements::current() {
    return innermostRefusal == nullptr ? nullptr : &innermostRefusal->message_;
}

Transaction::Transaction(Database& db) : db_(db), nested_(db.openTransactions_ > 0) {
    db_.execute(nested_ ? SqlText("SAVEPOINT nested") : SqlText("BEGIN"));
    ++db_.openTransactions_;
}

Transaction::~Transaction() {
    if (committed_) {
        return;
    }
    --db_.openTransactions_;
    try {
        if (nested_) {
            db_.execute("ROLLBACK TO SAVEPOINT nested");
            db_.execute("RELEASE SAVEPOINT nested");
        } else {
            db_.execute("ROLLBACK");
        }
    } catch (const std::exception&) {
        // The connection is gone, and the server has rolled back by itself.
    }
}

void Transaction::commit() {
    db_.execute(nested_ ? SqlText("RELEASE SAVEPOINT nested") : SqlText("COMMIT"));
    committed_ = true;
    --db_.openTransactions_;
}

}  // namespace trelvon
