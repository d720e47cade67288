#include "core/kit.h"
#include "users/modules.h"

namespace trelvon {
namespace {

constexpr char updateUsage[] =
    "error-allowdenylist command use: allowdenylist update 'cosid' allow add 'number'\n"
    "or allowdenylist update 'cosid' deny add 'number'\n"
    "or allowdenylist update 'cosid' allow reset 'number'\n"
    "or allowdenylist update 'cosid' deny reset 'number'";

constexpr char heading[] = "  SNo|Cos Type|Allow Number|Deny Number\n";

constexpr Option lists[] = {
    {"allow", "allowedextensions"},
    {"deny", "deniedextensions"},
};

std::string allowDenyRead(Sql& db, std::string_view cos) {
    constexpr SqlText entries =
        "SELECT c.cos, l.allowedextensions, l.deniedextensions"
        " FROM pbx.outboundcos c LEFT JOIN pbx.m_allowdenylist l ON c.id = l.outboundcosid";
    const Rows rows = isAll(cos) ? db.query(SqlText::compose("{} ORDER BY c.cos", {entries}))
                                 : db.query(SqlText::compose("{} WHERE c.cos = $1", {entries}), cos);
    if (rows.empty()) {
        return isAll(cos) ? "allowdenylist: no details exists\n"
                          : fmt::format("no detalis exists for cos id: {}\n", cos);
    }
    std::string text = heading;
    for (int serial = 0; const Row& row : rows) {
        text += aligned("%5s|%7s |%10s  |%10s\n", serial++, row.text("cos"), row.text("allowedextensions"),
                        row.text("deniedextensions"));
    }
    return text;
}

std::string addNumber(Sql& db, std::string_view cosId, const Option& list, const Words& words) {
    const std::string& number = words[5];
    const CheckLock lists(db, "pbx.m_allowdenylist.outboundcosid", cosId);
    if (db.exists("SELECT 1 FROM pbx.m_allowdenylist"
                  " WHERE outboundcosid = $1 AND $2 IN (allowedextensions, deniedextensions)",
                  cosId, number)) {
        return fmt::format("{} already exists for cos: {}\n", number, words[2]);
    }
    const SqlText statement = SqlText::compose(
        "INSERT INTO pbx.m_allowdenylist (createdby, outboundcosid, {}) VALUES ('cmd', $1, $2)", {list.column});
    if (db.execute(statement, cosId, number) == 0) {
        return "Error-at allowdenylist update\n";
    }
    return fmt::format("{} number: {} updated successfully at cos: {}\n", words[3], number, words[2]);
}

std::string removeNumber(Sql& db, std::string_view cosId, const Option& list, const Words& words) {
    const std::string& number = words[5];
    const SqlText statement =
        SqlText::compose("DELETE FROM pbx.m_allowdenylist WHERE outboundcosid = $1 AND {} = $2", {list.column});
    if (db.execute(statement, cosId, number) == 0) {
        return fmt::format("{} number: {} does nost exists for cos: {}\n", words[3], number, words[2]);
    }
    return fmt::format("{} number: {} deleted successfully from cos: {}\n", words[3], number, words[2]);
}

std::string allowDenyUpdate(Sql& db, const Option& list, const Words& words) {
    const auto cosId = tables::outboundClasses.get(db, words[2], "id");
    if (!cosId) {
        return fmt::format("cos: {} does not exists\n", words[2]);
    }
    return words.is(4, "add") ? addNumber(db, *cosId, list, words) : removeNumber(db, *cosId, list, words);
}

}  // namespace

std::string allowDenyList::read(const Words& words) {
    if (words.size() < 3) {
        return "error-allowdenylist command use: allowdenylist read 'all/cosid'";
    }
    return show({.log = "Exception allowDenyRead() Error:", .reply = heading},
                [&](Sql& db) { return allowDenyRead(db, words[2]); });
}

std::string allowDenyList::update(const Words& words) {
    const Option* list = findWord(lists, words.orEmpty(3));
    if (words.size() < 6 || !list || !words.isOneOf(4, {"add", "reset"})) {
        return updateUsage;
    }
    return change({.log = "Exception allowDenyUpdate() Error:", .reply = "\n"},
                  [&](Sql& db) { return allowDenyUpdate(db, *list, words); });
}

}  // namespace trelvon
