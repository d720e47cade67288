#include "core/kit.h"
#include "cos/code_list.h"
#include "cos/modules.h"
#include "extension/removal.h"

namespace trelvon {
namespace {

constexpr KeyedTable actionTypes{"pbx.m_actioncodelist", "shortcode", "codetype = 'ac'"};
constexpr KeyedTable actionCodes{
    "pbx.extensions", "extension",
    "extension_type IN (SELECT shortcode FROM pbx.m_actioncodelist WHERE codetype = 'ac')"};

std::string actioncodeCreate(Sql& db, std::string_view number, std::string_view type) {
    NumberClaim claim(db, number);
    if (claim.inUseAs()) {
        return fmt::format("extension {} already defined\n", number);
    }
    if (!actionTypes.has(db, type)) {
        return fmt::format("actioncode type '{}' not defined,  please choose from actioncode list\n", type);
    }
    if (db.execute("INSERT INTO pbx.extensions (extension, extension_type) VALUES ($1, $2)", number, type) == 0) {
        return fmt::format("Fail: actioncode {}not created\n", number);
    }
    claim.commit();
    return fmt::format("Sucess: actioncode {} created\n", number);
}

std::string actioncodelistRead(Sql& db, std::string_view selector) {
    constexpr char rule[] = "---------  -  -----------\n";
    if (isAll(selector)) {
        return codeList("Shortcode", "Description", rule,
                        db.query("SELECT shortcode, description FROM pbx.m_actioncodelist WHERE codetype = 'ac'"));
    }
    const auto codes =
        SqlText::compose("SELECT extension_type, extension FROM pbx.extensions WHERE {}", {actionCodes.condition});
    if (equalsIgnoreCase(selector, "list")) {
        return codeList("Shortcode", "Extension", rule, db.query(SqlText::compose("{} ORDER BY extension", {codes})));
    }
    return codeList("Shortcode ", " Extension", rule,
                    db.query(SqlText::compose("{} AND extension_type = $1", {codes}), selector));
}

// Whether the number is an action code is known under its lock, from the delete.
std::string actioncodeDelete(Sql& db, std::string_view number) {
    if (!deleteNumberOfKind(db, actionCodes, number)) {
        return fmt::format("extension {} does not belong to actioncode. ", number);
    }
    return fmt::format(" Deleted actioncode -> {}", number);
}

}  // namespace

std::string actioncodelist::create(const Words& words) {
    if (words.size() < 4) {
        return "Error-actioncode command use: actioncode create 'code' 'codetype'";
    }
    return change({.reply = "Error-failed to create actioncode\n"},
                  [&](Sql& db) { return actioncodeCreate(db, words[2], words[3]); });
}

std::string actioncodelist::read(const Words& words) {
    if (words.size() < 3) {
        return "Error-actioncode command use: actioncode read 'all/list/shortcode'";
    }
    return show({.log = "Exception at actioncodeRead Error:", .reply = "-Error reading actioncode:"},
                [&](Sql& db) { return actioncodelistRead(db, words[2]); });
}

std::string actioncodelist::delete_(const Words& words) {
    if (words.size() < 3) {
        return "Error-actioncode command use: actioncode delete 'code'";
    }
    return change({.log = "Exception at actioncodedelete Error:", .reply = "-Error deleting actioncode:" + words[2]},
                  [&](Sql& db) { return actioncodeDelete(db, words[2]); });
}

}  // namespace trelvon
