#include "platform/sql.h"

#include <fmt/core.h>
#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <unordered_map>

#include "platform/text.h"

namespace trelvon {
namespace {

using PgResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

PgResult checked(PGconn* handle, PGresult* raw) {
    PgResult result(raw, PQclear);
    const auto status = PQresultStatus(raw);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        return result;
    }
    // Only the first line: the details can repeat a whole row, stored passwords included.
    const char* message = PQresultErrorField(raw, PG_DIAG_MESSAGE_PRIMARY);
    throw SqlError(message != nullptr ? std::string("ERROR: ") + message : trim(PQerrorMessage(handle)));
}

std::vector<const char*> parametersOf(std::span<const SqlValue> values) {
    std::vector<const char*> parameters;
    for (const SqlValue& value : values) {
        const auto& text = value.text();
        // The client library would silently cut the value there.
        if (text && text->find('\0') != std::string::npos) {
            throw SqlError("ERROR: invalid byte sequence for encoding \"UTF8\": 0x00");
        }
        parameters.push_back(text ? text->c_str() : nullptr);
    }
    return parameters;
}

Rows rowsOf(const PGresult* result) {
    const int width = PQnfields(result);
    const auto columns = std::make_shared<std::vector<std::string>>();
    for (int column = 0; column < width; ++column) {
        columns->emplace_back(PQfname(result, column));
    }
    Rows rows;
    for (int row = 0; row < PQntuples(result); ++row) {
        Row::Cells cells(width);
        for (int column = 0; column < width; ++column) {
            if (PQgetisnull(result, row, column) == 0) {
                cells[column] = PQgetvalue(result, row, column);
            }
        }
        rows.emplace_back(columns, std::move(cells));
    }
    return rows;
}

using Clock = std::chrono::steady_clock;

// The server is asked to give up the statement, without waiting for it to take the request: a server that does not
// answer would hold the wait, where libpq's cancel waits for it to close the request's connection.
void askToCancel(PGconn* handle) {
    PGcancel* cancel = PQgetCancel(handle);
    if (cancel == nullptr) {
        return;
    }
    std::thread([cancel] {
        std::array<char, 256> error{};
        PQcancel(cancel, error.data(), static_cast<int>(error.size()));
        PQfreeCancel(cancel);
    }).detach();
}

int millisecondsUntil(std::optional<Clock::time_point> end) {
    if (!end) {
        return -1;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*end - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

std::optional<Clock::time_point> earlier(std::optional<Clock::time_point> one, std::optional<Clock::time_point> other) {
    if (!one || !other) {
        return one ? one : other;
    }
    return std::min(*one, *other);
}

bool waitsForALock(PGconn* waiting);

// How long a connect may take: what the address sets, as libpq reads it (at least 2 s), else postgresConnectLimit.
std::chrono::seconds connectLimitOf(PGconn* handle) {
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(PQconninfo(handle), PQconninfoFree);
    for (const PQconninfoOption* option = options.get(); option != nullptr && option->keyword != nullptr; ++option) {
        if (std::string_view(option->keyword) == "connect_timeout" && option->val != nullptr) {
            if (const auto seconds = parseInt(option->val); seconds && *seconds > 0) {
                return std::chrono::seconds(std::max(*seconds, 2));
            }
        }
    }
    return postgresConnectLimit;
}

// Lets the connection in, as PQconnectdbParams() does, within its limit and no later than a stop allows, nor than `by`.
void awaitConnection(PGconn* handle, std::optional<Clock::time_point> by = std::nullopt) {
    const auto deadline = *earlier(Clock::now() + connectLimitOf(handle), by);
    std::optional<Clock::time_point> stopEndsAt = databaseWaitsEndAt();
    for (PostgresPollingStatusType status = PGRES_POLLING_WRITING; status != PGRES_POLLING_OK;) {
        if (status == PGRES_POLLING_FAILED) {
            throw ConnectionError(trim(PQerrorMessage(handle)));
        }
        pollfd waits[] = {
            {.fd = PQsocket(handle), .events = static_cast<short>(status == PGRES_POLLING_READING ? POLLIN : POLLOUT)},
            {.fd = stopEndsAt ? -1 : databaseStopNotice(), .events = POLLIN}};
        const int ready = poll(waits, std::size(waits), millisecondsUntil(earlier(deadline, stopEndsAt)));
        if ((waits[1].revents & POLLIN) != 0 || (!stopEndsAt && databaseWaitsEndAt())) {
            stopEndsAt = databaseWaitsEndAt();
        }
        if (ready < 0 && errno != EINTR) {
            throw ConnectionError("the connection could not be watched");
        }
        if (waits[0].revents != 0) {
            status = PQconnectPoll(handle);
        } else if (stopEndsAt && Clock::now() >= *stopEndsAt) {
            throw ConnectionError("the server was not waited for, as this process was asked to stop");
        } else if (Clock::now() >= deadline) {
            throw ConnectionError("timeout expired");
        }
    }
}

// The wait for the answer to what was sent on a connection in its non-blocking mode: it sends what is left, reads
// what comes, and ends once a result can be taken without waiting. The server may be silent for
// statementSilenceLimit, unless the server, asked then on a connection of its own, says that the statement waits for
// a lock that another session holds: that wait goes on, as a lock's own wait does, until a stop. A stop ends the wait
// at databaseWaitsEndAt(). A lock's wait has its WaitEnd instead of the limit: at its end the server is asked to
// cancel, and the answer to that is waited for as for any statement. With `answerBy`, the wait ends then, and the
// server is asked nothing.
class AnswerWait {
public:
    AnswerWait(PGconn* handle, const WaitEnd* lock, std::optional<Clock::time_point> answerBy = std::nullopt)
        : handle_(handle),
          lock_(lock),
          answerBy_(answerBy),
          stopEndsAt_(databaseWaitsEndAt()),
          silentUntil_(Clock::now() + limit()) {}

    // Until a result can be taken, or the connection has broken, which the result then tells. Throws SqlError where
    // the wait was given up: the connection then is of no further use.
    void untilReady() {
        while (true) {
            const int flushed = PQflush(handle_);
            if (flushed < 0 || (flushed == 0 && PQisBusy(handle_) == 0)) {
                return;
            }
            const bool waitsForLock = lock_ != nullptr && !cancelled_;
            std::optional<Clock::time_point> end = earlier(stopEndsAt_, answerBy_);
            if (!waitsForLock) {
                end = earlier(end, silentUntil_);
            } else if (lock_->deadline) {
                end = earlier(end, lock_->deadline);
            }
            pollfd waits[] = {
                {.fd = PQsocket(handle_), .events = static_cast<short>(POLLIN | (flushed > 0 ? POLLOUT : 0))},
                {.fd = waitsForLock ? lock_->descriptor : -1, .events = POLLIN},
                {.fd = stopEndsAt_ ? -1 : databaseStopNotice(), .events = POLLIN}};
            if (poll(waits, std::size(waits), millisecondsUntil(end)) < 0 && errno != EINTR) {
                giveUp("the connection could not be watched");
            }
            const auto now = Clock::now();
            if ((waits[2].revents & POLLIN) != 0 || (!stopEndsAt_ && databaseWaitsEndAt())) {
                stopEndsAt_ = databaseWaitsEndAt();
            }
            if (waits[0].revents != 0) {
                // The server took or sent something.
                silentUntil_ = now + limit();
                if ((waits[0].revents & ~POLLOUT) != 0 && PQconsumeInput(handle_) == 0) {
                    return;
                }
                continue;
            }
            if (waitsForLock && ((waits[1].revents & POLLIN) != 0 || (lock_->deadline && now >= *lock_->deadline))) {
                askToCancel(handle_);
                cancelled_ = true;
                silentUntil_ = now + limit();
                // Even at the stop's deadline, the answer to the cancel has its moment, as it keeps the connection.
                if (stopEndsAt_) {
                    stopEndsAt_ = std::max(*stopEndsAt_, now + lastWordsAfterAStop);
                }
            } else if (stopEndsAt_ && now >= *stopEndsAt_) {
                giveUp("the server's answer was not waited for, as this process was asked to stop");
            } else if (answerBy_ && now >= *answerBy_) {
                giveUp("the server did not answer in time");
            } else if (!waitsForLock && now >= silentUntil_) {
                // A server that waits for a lock sends nothing, as one that hangs does.
                if (answerBy_ || !waitsForALock(handle_)) {
                    giveUp(fmt::format("the server did not answer within {} s", limit().count()));
                }
                silentUntil_ = Clock::now() + limit();
            }
        }
    }

private:
    static std::chrono::seconds limit() { return statementSilenceLimit; }

    [[noreturn]] static void giveUp(const std::string& why) {
        throw SqlError(why + ", and the connection was given up");
    }

    PGconn* handle_;
    const WaitEnd* lock_;
    std::optional<Clock::time_point> answerBy_;
    bool cancelled_ = false;
    std::optional<Clock::time_point> stopEndsAt_;
    Clock::time_point silentUntil_;
};

// Whether the server says, on a connection of its own, that the statement of the connection waits for a lock that
// another session holds. A server that does not say so within lockQuestionLimit, or cannot be asked, does not.
bool waitsForALock(PGconn* waiting) {
    const auto answerBy = Clock::now() + lockQuestionLimit;
    try {
        std::vector<const char*> keys;
        std::vector<const char*> values;
        const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(PQconninfo(waiting), PQconninfoFree);
        for (const PQconninfoOption* option = options.get(); option != nullptr && option->keyword != nullptr;
             ++option) {
            if (option->val != nullptr && *option->val != '\0') {
                keys.push_back(option->keyword);
                values.push_back(option->val);
            }
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        const std::unique_ptr<PGconn, decltype(&PQfinish)> handle(PQconnectStartParams(keys.data(), values.data(), 0),
                                                                  PQfinish);
        if (!handle || PQstatus(handle.get()) == CONNECTION_BAD) {
            return false;
        }
        awaitConnection(handle.get(), answerBy);
        if (PQsetnonblocking(handle.get(), 1) != 0) {
            return false;
        }
        const std::string process = std::to_string(PQbackendPID(waiting));
        const char* const parameters[] = {process.c_str()};
        if (PQsendQueryParams(handle.get(),
                              "SELECT EXISTS (SELECT FROM pg_stat_activity WHERE pid = $1::int"
                              " AND wait_event_type = 'Lock')",
                              1, nullptr, parameters, nullptr, nullptr, 0) == 0) {
            return false;
        }
        PGresult* last = nullptr;
        AnswerWait wait(handle.get(), nullptr, answerBy);
        for (wait.untilReady(); PGresult* next = PQgetResult(handle.get()); wait.untilReady()) {
            PQclear(last);
            last = next;
        }
        const PgResult result(last, PQclear);
        return PQresultStatus(last) == PGRES_TUPLES_OK && PQntuples(last) == 1 &&
               std::string_view(PQgetvalue(last, 0, 0)) == "t";
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

struct Sql::Connection {
    std::unique_ptr<PGconn, decltype(&PQfinish)> handle{nullptr, PQfinish};
    std::unordered_map<std::string_view, std::string> preparedNames;
    // Why a wait for the server was given up, which closed the connection; nothing while it serves.
    std::optional<std::string> givenUp;

    const std::string& prepared(SqlText statement) {
        if (const auto found = preparedNames.find(statement.c_str()); found != preparedNames.end()) {
            return found->second;
        }
        const std::string name = std::to_string(preparedNames.size());
        answer(PQsendPrepare(handle.get(), name.c_str(), statement.c_str(), 0, nullptr) != 0, nullptr);
        return preparedNames[statement.c_str()] = name;
    }

    // The last result of what was sent, as PQexec() gives it, or SqlError.
    PgResult answer(bool sent, const WaitEnd* lock) {
        PGconn* const connection = handle.get();
        PGresult* last = nullptr;
        try {
            AnswerWait wait(connection, lock);
            for (wait.untilReady(); PGresult* next = sent ? PQgetResult(connection) : nullptr; wait.untilReady()) {
                PQclear(last);
                last = next;
            }
        } catch (const SqlError& error) {
            PQclear(last);
            // The server ends the session once it learns of the closed connection, and with it the transaction.
            givenUp = error.what();
            handle.reset();
            throw;
        }
        return checked(connection, last);
    }
};

Sql::Sql(DatabaseAddress address) : Database(std::move(address)), connection_(std::make_unique<Connection>()) {}

Sql::~Sql() = default;

void Sql::open(const DatabaseAddress& address) {
    if (!address.url.starts_with("jdbc:postgresql://")) {
        throw ConnectionError("the database address is not of the form jdbc:postgresql://host:port/name");
    }
    const std::string uri = trim(address.url.substr(address.url.find(':') + 1));
    // A host that does not answer is a lost connection within seconds; an address may set a limit of its own.
    const char* const keys[] = {
        "gssencmode", "client_encoding", "connect_timeout", "user", "password", "application_name", "dbname", nullptr,
    };
    const std::string connectLimitSeconds = std::to_string(postgresConnectLimit.count());
    const char* const values[] = {
        "disable",
        "UTF8",
        connectLimitSeconds.c_str(),
        address.user.c_str(),
        address.password.c_str(),
        address.applicationName.c_str(),
        uri.c_str(),
        nullptr,
    };
    auto& handle = connection_->handle;
    handle.reset(PQconnectStartParams(keys, values, 1));
    if (!handle || PQstatus(handle.get()) == CONNECTION_BAD) {
        throw ConnectionError(handle ? trim(PQerrorMessage(handle.get())) : "out of memory");
    }
    awaitConnection(handle.get());
    // So that no send waits for the server to read: the waits for an answer have their bounds.
    if (PQsetnonblocking(handle.get(), 1) != 0) {
        throw ConnectionError(trim(PQerrorMessage(handle.get())));
    }
    // Notices would go to the standard error, among the shell's replies.
    PQsetNoticeProcessor(handle.get(), [](void*, const char*) {}, nullptr);
}

Database::Result Sql::send(SqlText statement, std::span<const SqlValue> values, const WaitEnd* end) {
    if (connection_->givenUp) {
        throw SqlError("the connection was given up: " + *connection_->givenUp);
    }
    PGconn* handle = connection_->handle.get();
    // The server would answer this COMMIT with a quiet rollback.
    if (PQtransactionStatus(handle) == PQTRANS_INERROR && std::string_view(statement.c_str()) == "COMMIT") {
        throw SqlError("ERROR: a statement of this transaction has failed");
    }
    const auto parameters = parametersOf(values);
    const std::string& name = connection_->prepared(statement);
    const int count = static_cast<int>(parameters.size());
    const auto result = connection_->answer(
        PQsendQueryPrepared(handle, name.c_str(), count, parameters.data(), nullptr, nullptr, 0) != 0, end);
    return {.rows = rowsOf(result.get()), .changed = parseLong(PQcmdTuples(result.get())).value_or(0)};
}

bool Sql::isBroken() const {
    return !connection_->handle || PQstatus(connection_->handle.get()) != CONNECTION_OK;
}

std::chrono::milliseconds Sql::connectLimit() const {
    return postgresConnectLimit;
}

// A statement that waits for a lock has no limit, and is given up by its WaitEnd, on a connection that stays.
std::optional<std::chrono::milliseconds> Sql::statementLimit() const {
    return statementSilenceLimit;
}

}  // namespace trelvon
