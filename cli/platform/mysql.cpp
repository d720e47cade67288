#include "platform/mysql.h"

#include "platform/mysql_entry_points.h"

#include <stdexcept>

namespace trelvon {

struct MySql::Connection {
    std::unique_ptr<MySqlSession> session;
};

MySql::MySql(DatabaseAddress address) : Database(std::move(address)), connection_(std::make_unique<Connection>()) {}

MySql::~MySql() = default;

void MySql::open(const DatabaseAddress& address) {
    connection_->session.reset();
    const MySqlEntryPoints* client = nullptr;
    try {
        client = &loadOnDemand<MySqlEntryPoints>();
    } catch (const std::runtime_error& error) {
        // As a server that cannot be reached: nothing can be known of it.
        throw ConnectionError(error.what());
    }
    connection_->session = client->open(address);
}

Database::Result MySql::send(SqlText text, std::span<const SqlValue> values, const WaitEnd* /*end*/) {
    return connection_->session->send(text, values);
}

bool MySql::isBroken() const {
    return connection_->session && connection_->session->isBroken();
}

std::chrono::milliseconds MySql::connectLimit() const {
    return mysqlTimeLimit;
}

std::optional<std::chrono::milliseconds> MySql::statementLimit() const {
    return mysqlTimeLimit;
}

}  // namespace trelvon
