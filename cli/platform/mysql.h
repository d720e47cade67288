#pragma once

#include "platform/database.h"

namespace trelvon {

// A MySQL or MariaDB connection. Parameters are written ?.
class MySql final : public Database {
public:
    explicit MySql(DatabaseAddress address);
    ~MySql() override;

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
