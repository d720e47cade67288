#pragma once

#include "platform/database.h"

namespace trelvon {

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

    std::unique_ptr<Connection> connection_;
};

}  // namespace trelvon
