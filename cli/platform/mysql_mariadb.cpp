#include "platform/mysql_entry_points.h"

#include <mariadb/errmsg.h>
#include <mariadb/mysql.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/text.h"

namespace trelvon {
namespace {

using Statement = std::unique_ptr<MYSQL_STMT, decltype(&mysql_stmt_close)>;

constexpr auto timeLimitSeconds = static_cast<unsigned>(mysqlTimeLimit.count());

struct Location {
    std::string host;
    unsigned port;
    std::string database;
};

Location locate(std::string_view url) {
    constexpr std::string_view scheme = "jdbc:mysql://";
    constexpr int defaultPort = 3306;
    const auto slash = url.find('/', scheme.size());
    if (!url.starts_with(scheme) || slash == std::string_view::npos) {
        throw ConnectionError("the database address is not of the form jdbc:mysql://host:port/name");
    }
    const auto server = splitKeepingEmpty(url.substr(scheme.size(), slash - scheme.size()), ':');
    const auto port = server.size() > 1 ? parseInt(server[1]) : defaultPort;
    if (!port) {
        throw ConnectionError("the port of the database address is not a number");
    }
    return {server[0], static_cast<unsigned>(*port), trim(splitKeepingEmpty(url.substr(slash + 1), '?')[0])};
}

bool isLost(unsigned code) {
    return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST;
}

using Clock = std::chrono::steady_clock;

// The client's wait for its socket, in place of its own, which a stop would not end: it ends as that one does, with
// 1 once the socket is ready and 0 at the client's time limit (in milliseconds, none when not positive), and also at
// databaseWaitsEndAt(), which the client then takes for its time limit: the connection is lost.
int awaitSocket(my_socket socket, my_bool isRead, int timeout) {
    const std::optional<Clock::time_point> limit =
        timeout > 0 ? std::optional(Clock::now() + std::chrono::milliseconds(timeout)) : std::nullopt;
    std::optional<Clock::time_point> stopEndsAt = databaseWaitsEndAt();
    while (true) {
        std::optional<Clock::time_point> end = limit;
        if (stopEndsAt && (!end || *stopEndsAt < *end)) {
            end = stopEndsAt;
        }
        int wait = -1;
        if (end) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*end - Clock::now()).count();
            wait = static_cast<int>(std::max<decltype(left)>(left, 0));
        }
        pollfd waits[] = {{.fd = socket, .events = static_cast<short>(isRead != 0 ? POLLIN : POLLOUT)},
                          {.fd = stopEndsAt ? -1 : databaseStopNotice(), .events = POLLIN}};
        if (poll(waits, std::size(waits), wait) < 0 && errno != EINTR) {
            return -1;
        }
        if (waits[0].revents != 0) {
            return 1;
        }
        if ((waits[1].revents & POLLIN) != 0 || (!stopEndsAt && databaseWaitsEndAt())) {
            stopEndsAt = databaseWaitsEndAt();
        } else if (end && Clock::now() >= *end) {
            return 0;
        }
    }
}

void check(MYSQL_STMT* statement, bool failed) {
    if (failed) {
        throw SqlError(mysql_stmt_error(statement));
    }
}

std::vector<MYSQL_BIND> parametersOf(std::span<const SqlValue> values) {
    std::vector<MYSQL_BIND> parameters;
    for (const SqlValue& value : values) {
        MYSQL_BIND& parameter = parameters.emplace_back();
        parameter.buffer_type = MYSQL_TYPE_NULL;
        if (const auto& text = value.text()) {
            parameter.buffer_type = value.isBinary() ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
            parameter.buffer = const_cast<char*>(text->data());
            parameter.buffer_length = text->size();
        }
    }
    return parameters;
}

std::string fetchCell(MYSQL_STMT* statement, unsigned column, unsigned long length) {
    std::string text(length, '\0');
    MYSQL_BIND target{};
    target.buffer_type = MYSQL_TYPE_STRING;
    target.buffer = text.data();
    target.buffer_length = length;
    check(statement, length > 0 && mysql_stmt_fetch_column(statement, &target, column, 0) != 0);
    return text;
}

Rows rowsOf(MYSQL_STMT* statement) {
    const unsigned width = mysql_stmt_field_count(statement);
    const auto columns = std::make_shared<std::vector<std::string>>();
    // The row is first fetched into no buffers at all, which tells each cell's length.
    std::vector<MYSQL_BIND> probes(width);
    for (unsigned column = 0; column < width; ++column) {
        columns->emplace_back(mariadb_stmt_fetch_fields(statement)[column].name);
        probes[column].buffer_type = MYSQL_TYPE_STRING;
        probes[column].length = &probes[column].length_value;
        probes[column].is_null = &probes[column].is_null_value;
    }
    check(statement, mysql_stmt_bind_result(statement, probes.data()) != 0 || mysql_stmt_store_result(statement) != 0);

    Rows rows;
    for (int status = 0; (status = mysql_stmt_fetch(statement)) != MYSQL_NO_DATA;) {
        check(statement, status == 1);
        Row::Cells cells(width);
        for (unsigned column = 0; column < width; ++column) {
            if (probes[column].is_null_value == 0) {
                cells[column] = fetchCell(statement, column, probes[column].length_value);
            }
        }
        rows.emplace_back(columns, std::move(cells));
    }
    mysql_stmt_free_result(statement);
    return rows;
}

// One connection, with its statements prepared once.
class Session final : public MySqlSession {
public:
    explicit Session(const DatabaseAddress& address) {
        static std::once_flag initialised;
        std::call_once(initialised, [] { mysql_library_init(0, nullptr, nullptr); });

        const Location location = locate(address.url);
        handle_.reset(mysql_init(nullptr));
        MYSQL* handle = handle_.get();
        // Without this, "localhost" would mean the default socket and not the port of the address.
        const unsigned protocol = MYSQL_PROTOCOL_TCP;
        mysql_options(handle, MYSQL_OPT_PROTOCOL, &protocol);
        mysql_options(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        // A server that does not answer, or a table lock that it waits for (a day, by default), would otherwise hold
        // the number whose work this is. A read that runs out of time breaks the connection: the client does not try
        // again, and the server drops the statement within a second or so, so that it does not land later.
        for (const mysql_option limit : {MYSQL_OPT_CONNECT_TIMEOUT, MYSQL_OPT_READ_TIMEOUT, MYSQL_OPT_WRITE_TIMEOUT}) {
            mysql_options(handle, limit, &timeLimitSeconds);
        }
        mysql_optionsv(handle, MARIADB_OPT_IO_WAIT, awaitSocket);
        if (mysql_real_connect(handle, location.host.c_str(), address.user.c_str(), address.password.c_str(),
                               location.database.c_str(), location.port, nullptr, CLIENT_FOUND_ROWS) == nullptr) {
            throw ConnectionError(mysql_error(handle));
        }
    }

    Database::Result send(SqlText text, std::span<const SqlValue> values) override {
        MYSQL* handle = handle_.get();
        // MySQL cannot prepare these.
        if (const std::string_view control = text.c_str();
            control == "BEGIN" || control == "COMMIT" || control == "ROLLBACK") {
            if (mysql_query(handle, text.c_str()) != 0) {
                throw SqlError(mysql_error(handle));
            }
            return {};
        }
        MYSQL_STMT* statement = prepared(text.c_str());
        if (mysql_stmt_param_count(statement) != values.size()) {
            throw SqlError("the statement has another number of parameters");
        }
        auto parameters = parametersOf(values);
        check(statement,
              mysql_stmt_bind_param(statement, parameters.data()) != 0 || mysql_stmt_execute(statement) != 0);
        if (mysql_stmt_field_count(statement) > 0) {
            return {.rows = rowsOf(statement)};
        }
        return {.changed = static_cast<std::int64_t>(mysql_stmt_affected_rows(statement))};
    }

    bool isBroken() const override { return broken_ || isLost(mysql_errno(handle_.get())); }

private:
    MYSQL_STMT* prepared(std::string_view text) {
        if (const auto found = statements_.find(text); found != statements_.end()) {
            return found->second.get();
        }
        Statement statement(mysql_stmt_init(handle_.get()), mysql_stmt_close);
        if (!statement) {
            throw SqlError(mysql_error(handle_.get()));
        }
        if (mysql_stmt_prepare(statement.get(), text.data(), text.size()) != 0) {
            // Closing the statement clears the connection's error, and with it the loss.
            broken_ = broken_ || isLost(mysql_stmt_errno(statement.get()));
            throw SqlError(mysql_stmt_error(statement.get()));
        }
        return statements_.emplace(text, std::move(statement)).first->second.get();
    }

    std::unique_ptr<MYSQL, decltype(&mysql_close)> handle_{nullptr, mysql_close};
    std::unordered_map<std::string_view, Statement> statements_;
    // The client does not connect again, so a connection once lost stays so.
    bool broken_ = false;
};

std::unique_ptr<MySqlSession> open(const DatabaseAddress& address) {
    return std::make_unique<Session>(address);
}

}  // namespace

TRELVON_ENTRY_POINTS(MySqlEntryPoints){.open = open};

}  // namespace trelvon
