#pragma once

#include "core/failure.h"
#include "core/keyed_table.h"

// What the inbound and the outbound classes of service share: these workers, their replies and their failures.
namespace trelvon {

std::string createCos(Sql& db, const KeyedTable& classes, std::string_view code);
Failure createCosFailure(std::string_view code);

std::string deleteCos(Sql& db, const KeyedTable& classes, std::string_view code);
Failure deleteCosFailure(std::string_view code);

std::string readCos(Sql& db, const KeyedTable& classes, std::string_view code,
                    const std::function<std::string(const Row&)>& reportOf);
Failure readCosFailure(std::string_view code);

std::string readallCos(Sql& db, const KeyedTable& classes, std::string_view whenEmpty);
inline constexpr char readallCosFailureReply[] = "-error faild to read all Cos INFO\n";

// The replies to the update of a flag.
std::string cosUpdated(std::string_view code, std::string_view keyword, std::string_view value);
std::string cosNotUpdated(std::string_view code, std::string_view keyword, std::string_view value);
Failure updateCosFailure(std::string_view code, std::string_view keyword, std::string_view value);

// A column that holds a comma-separated list, and what the replies call it.
struct CosList {
    SqlText column;
    std::string_view service;

    std::string reset(Sql& db, const KeyedTable& classes, std::string_view code) const;
    std::string store(Sql& db, const KeyedTable& classes, std::string_view code, std::string_view items) const;
};

// The value is `reset` or a list out of the comma-separated features.
std::string updateCosSnmpTrap(Sql& db, const KeyedTable& classes, std::string_view code, std::string_view value,
                              std::string_view features);

}  // namespace trelvon
