#pragma once

#include "platform/database.h"

namespace trelvon {

// A server that has not let a connection in by then is a lost connection; an address may set a limit of its own.
inline constexpr std::chrono::seconds postgresConnectLimit{5};

// A statement that the server has answered nothing for statementSilenceLimit may be waiting for a lock that another
// session holds, which keeps a server as silent as a hang: the server is asked so on a connection of its own, connect
// and answer within this limit. A statement that waits for a lock is waited for on, until a stop.
inline constexpr std::chrono::seconds lockQuestionLimit{5};

// A PostgreSQL connection. Parameters are written $1, $2 and so on.
class Sql final : public Database {
public:
    explicit Sql(DatabaseAddress address);
    ~Sql() override;

private:
    struct Connection;

    void open(const DatabaseAddress& address) override;
    Result send(SqlText statement, std::span<const SqlValue> values, const WaitEnd* end) override;
    bool isBroken() const override;
    std::chrono::milliseconds connectLimit() const override;
    std::optional<std::chrono::milliseconds> statementLimit() const override;

    std::unique_ptr<Connection> connection_;
};

}  // namespace trelvon
