#include "core/display.h"
#include "frontends/modules.h"
#include "platform/text.h"

namespace trelvon {
namespace {

std::string listingHead() {
    return aligned("%s|%5s|%7s        |%7s", "SNo", "Shortkey", "Apiname", "Description");
}

std::string apiRead(Sql& db) {
    return listing(
        {.entry = "%3s|%7s |%15s|%10s", .perLine = 1, .heading = listingHead() + '\n', .whenEmpty = "Api list empty"},
        db.query("SELECT shortkey, apiname, description FROM callcenter.ocapicalllist ORDER BY id"));
}

std::string apiUpdate(Sql& db, std::string_view key, SqlText column, std::string_view value) {
    if (!db.exists("SELECT 1 FROM callcenter.ocapicalllist WHERE shortkey = $1", key)) {
        return fmt::format("shortkey: {} does not exists", key);
    }
    const auto statement =
        SqlText::compose("UPDATE callcenter.ocapicalllist SET {} = $2 WHERE shortkey = $1", {column});
    return db.execute(statement, key, value) > 0 ? fmt::format("api updated with {}: {}", column.c_str(), value) : "";
}

}  // namespace

std::string ocApi::read(const Words& words) {
    if (!words.is(2, "list")) {
        return "error-api command use: api read 'list'";
    }
    return show(
        On::apps,
        {.log = "Exception apiRead read Error:", .reply = listingHead(), .verbLog = "Exception at apiread Error:"},
        apiRead);
}

std::string ocApi::update(const Words& words) {
    if (words.size() < 5) {
        return "error-api command use: api update 'key-value' description/apiname 'value'";
    }
    if (!words.isOneOf(3, {"description", "apiname"})) {
        return "error-api command use: api update 'keyvalue' 'description/apiname' 'value'";
    }
    const SqlText column = words.is(3, "apiname") ? SqlText("apiname") : SqlText("description");
    return change(On::apps, {.log = "Exception apiUpdate read Error:", .verbLog = "Exception at apiUpdate Error:"},
                  [&](Sql& db) { return apiUpdate(db, words[2], column, words.restWithBlank(4)); });
}

}  // namespace trelvon
