#pragma once

#include "platform/database.h"
#include "platform/on_demand.h"

#include <chrono>
#include <memory>

namespace trelvon {

// For connecting, and for each read and write of a statement: a server that has not answered by then is a lost
// connection. A stop ends each of these waits sooner (endDatabaseWaitsBy).
inline constexpr std::chrono::seconds mysqlTimeLimit{15};

// "mysql": the connection behind a MySql, as Database describes what it does.
class MySqlSession {
public:
    virtual ~MySqlSession() = default;
    virtual Database::Result send(SqlText statement, std::span<const SqlValue> values) = 0;
    virtual bool isBroken() const = 0;
};

struct MySqlEntryPoints {
    static constexpr std::string_view kind = "mysql";
    // Throws ConnectionError.
    std::unique_ptr<MySqlSession> (*open)(const DatabaseAddress& address);
};

}  // namespace trelvon
