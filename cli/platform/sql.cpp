#include "platform/sql.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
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

// Takes the statement's last result, as PQexecPrepared() does, but asks the server to cancel the statement once its
// wait is to end.
PGresult* resultWithin(PGconn* handle, const WaitEnd& end) {
    bool cancelled = false;
    while (PQisBusy(handle) != 0) {
        int timeout = -1;
        if (!cancelled && end.deadline) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*end.deadline - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        pollfd waits[] = {{.fd = PQsocket(handle), .events = POLLIN},
                          {.fd = cancelled ? -1 : end.descriptor, .events = POLLIN}};
        const int ready = poll(waits, std::size(waits), timeout);
        if (!cancelled && ((waits[1].revents & POLLIN) != 0 || (ready == 0 && timeout >= 0))) {
            if (PGcancel* cancel = PQgetCancel(handle)) {
                std::array<char, 256> error{};
                PQcancel(cancel, error.data(), static_cast<int>(error.size()));
                PQfreeCancel(cancel);
            }
            cancelled = true;
        }
        // A broken connection ends the wait, and the result tells of it.
        if ((waits[0].revents != 0 || ready < 0) && PQconsumeInput(handle) == 0) {
            break;
        }
    }
    PGresult* last = nullptr;
    while (PGresult* next = PQgetResult(handle)) {
        PQclear(last);
        last = next;
    }
    return last;
}

}  // namespace

struct Sql::Connection {
    std::unique_ptr<PGconn, decltype(&PQfinish)> handle{nullptr, PQfinish};
    std::unordered_map<std::string_view, std::string> preparedNames;

    const std::string& prepared(SqlText statement) {
        if (const auto found = preparedNames.find(statement.c_str()); found != preparedNames.end()) {
            return found->second;
        }
        const std::string name = std::to_string(preparedNames.size());
        checked(handle.get(), PQprepare(handle.get(), name.c_str(), statement.c_str(), 0, nullptr));
        return preparedNames[statement.c_str()] = name;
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
    handle.reset(PQconnectdbParams(keys, values, 1));
    if (PQstatus(handle.get()) != CONNECTION_OK) {
        throw ConnectionError(trim(PQerrorMessage(handle.get())));
    }
    // Notices would go to the standard error, among the shell's replies.
    PQsetNoticeProcessor(handle.get(), [](void*, const char*) {}, nullptr);
}

Database::Result Sql::send(SqlText statement, std::span<const SqlValue> values, const WaitEnd* end) {
    PGconn* handle = connection_->handle.get();
    // The server would answer this COMMIT with a quiet rollback.
    if (PQtransactionStatus(handle) == PQTRANS_INERROR && std::string_view(statement.c_str()) == "COMMIT") {
        throw SqlError("ERROR: a statement of this transaction has failed");
    }
    const auto parameters = parametersOf(values);
    const std::string& name = connection_->prepared(statement);
    const int count = static_cast<int>(parameters.size());
    const auto result = checked(
        handle, end == nullptr ? PQexecPrepared(handle, name.c_str(), count, parameters.data(), nullptr, nullptr, 0)
                : PQsendQueryPrepared(handle, name.c_str(), count, parameters.data(), nullptr, nullptr, 0) != 0
                    ? resultWithin(handle, *end)
                    : nullptr);
    return {.rows = rowsOf(result.get()), .changed = parseLong(PQcmdTuples(result.get())).value_or(0)};
}

bool Sql::isBroken() const {
    return PQstatus(connection_->handle.get()) != CONNECTION_OK;
}

std::chrono::milliseconds Sql::connectLimit() const {
    return postgresConnectLimit;
}

// A statement may wait long for a lock, and is given up by its WaitEnd, on a connection that stays.
std::optional<std::chrono::milliseconds> Sql::statementLimit() const {
    return std::nullopt;
}

}  // namespace trelvon
