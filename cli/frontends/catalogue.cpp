#include "frontends/catalogue.h"

#include <algorithm>

#include "core/failure.h"
#include "platform/text.h"

namespace trelvon {
namespace {

using Lines = std::vector<std::string>;

// The words of a candidate line, by their number. Where more follow it, the third word is the one that was typed.
constexpr SqlText candidateWords[] = {
    "basecommand",
    "basecommand, crudoption",
    "basecommand, crudoption, subcommand",
    "basecommand, crudoption, typed, option1",
    "basecommand, crudoption, typed, option1, option2",
    "basecommand, crudoption, typed, option1, option2, option3",
    "basecommand, crudoption, typed, option1, option2, option3, option4",
    "basecommand, crudoption, typed, option1, option2, option3, option4, option5",
};

Lines commandForms(Sql& db, std::size_t wordCount, std::string_view thirdWord, std::string_view beginning) {
    if (wordCount > std::size(candidateWords)) {
        return {};
    }
    const SqlText statement = SqlText::compose(
        "SELECT DISTINCT line FROM pbx.m_commands, CAST($1 AS text) AS typed, concat_ws(' ', {}) AS line"
        " WHERE num_nulls({}) = 0 AND starts_with(line, $2) ORDER BY line",
        {candidateWords[wordCount - 1], candidateWords[wordCount - 1]});
    return db.column(statement, thirdWord, beginning);
}

Lines recordKeys(Sql& db, const std::string& objectWord, const std::string& verb, std::string_view beginning) {
    if (verb != "read" && verb != "update" && verb != "delete") {
        return {};
    }
    return db.column(
        "SELECT DISTINCT $1 || commandcrudkey AS line FROM pbx.v_commandcrudkeys"
        " WHERE crudkeytype = $2 AND starts_with($1 || commandcrudkey, $3) ORDER BY line",
        objectWord + ' ' + verb + ' ', toLower(objectWord), beginning);
}

}  // namespace

Catalogue::Catalogue(const Properties& settings)
    : address_{.url = settings.get("catalogueurl", "jdbc:postgresql://127.0.0.1:5432/switch"),
               .user = settings.get("catalogueuser", "postgres"),
               .password = settings.get("cataloguepassword"),
               .applicationName = "TavroCLI"} {}

std::optional<std::string> Catalogue::openDatabaseConnection() {
    try {
        baseCommands =
            conn.emplace(address_).column("select distinct basecommand from  pbx.m_commands order by basecommand");
        return std::nullopt;
    } catch (const std::exception& error) {
        baseCommands.clear();
        conn.reset();
        return kindAndMessage(error);
    }
}

bool Catalogue::hasBaseCommand(std::string_view word) const {
    return std::ranges::find(baseCommands, word) != baseCommands.end();
}

Lines Catalogue::complete(std::string_view buffer) {
    if (!conn) {
        openDatabaseConnection();
    }
    if (!conn) {
        return {};
    }
    const std::string beginning = trim(buffer);
    const auto words = splitKeepingEmpty(beginning, ' ');
    const std::size_t wordCount = words.size() + (buffer.ends_with(' ') ? 1 : 0);
    Lines candidates;
    try {
        candidates = commandForms(*conn, wordCount, words.size() > 2 ? words[2] : "", beginning);
        if (wordCount == 3) {
            std::ranges::move(recordKeys(*conn, words[0], words[1], beginning), std::back_inserter(candidates));
        }
    } catch (const SqlError&) {
        openDatabaseConnection();
    }
    return candidates;
}

}  // namespace trelvon
