#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/properties.h"
#include "platform/sql.h"

namespace trelvon {

// The commands that the shell accepts and completes. While its database is away it is empty.
class Catalogue {
public:
    explicit Catalogue(const Properties& settings);

    // Connects anew and reads the base commands. Gives the reason when that fails.
    std::optional<std::string> openDatabaseConnection();

    bool isEmpty() const { return baseCommands.empty(); }
    bool hasBaseCommand(std::string_view word) const;

    // The lines that the typed text can become by finishing its last word, or after a blank by one more word.
    std::vector<std::string> complete(std::string_view buffer);

private:
    const DatabaseAddress address_;
    std::optional<Sql> conn;
    std::vector<std::string> baseCommands;
};

}  // namespace trelvon
