#include "callcentre/modules.h"
#include "core/kit.h"

namespace trelvon {
namespace {

constexpr KeyedTable dssSettings{"pbx.m_ocoperatordsssetting", "operatorcode"};

std::string inBraces(std::string_view list) {
    return '{' + replaceAll(replaceAll(list, "{", ""), "}", "") + '}';
}

// Under the code's lock, taken before the transaction, so that two replacements end as one after the other, with one
// row.
bool replaceSetting(Sql& db, std::string_view code, int extension, std::string_view group, std::string_view list) {
    const CheckLock record(db, dssSettings, code);
    Transaction transaction(db);
    dssSettings.remove(db, code);
    if (db.execute("INSERT INTO pbx.m_ocoperatordsssetting (operatorcode, operatorextension, acdgroup, dsslist)"
                   " VALUES ($1, $2, $3, $4)",
                   code, extension, group, inBraces(list)) == 0) {
        return false;
    }
    transaction.commit();
    return true;
}

std::string ocdssUpdate(Sql& db, const Words& words) {
    const std::string& code = words[2];
    const auto extension = parseInt(words[3]);
    if (!extension) {
        objlog.error("Exception at ocdssupdate Error: the extension {} is not an integer", words[3]);
    }
    if (!extension || !replaceSetting(db, code, *extension, words[4], words[5])) {
        return fmt::format("problem at ocdssupdate for: {}\n", code);
    }
    return fmt::format("ocdss update successfully for: {}\n", code);
}

std::string ocdssDelete(Sql& db, std::string_view code) {
    if (!dssSettings.remove(db, code)) {
        return fmt::format("problem at ocdss: {}\n", code);
    }
    return fmt::format("ocdss: {} deleted successfully\n", code);
}

}  // namespace

std::string Ocdss::update(const Words& words) {
    if (words.size() != 6) {
        return "error-ocdss command use: ocdss update 'operatorcode' 'operatorextension' 'acdgroup' 'dsslist' \n";
    }
    const Failure failure{
        .log = "Exception at ocdssupdate update Error: ", .reply = "\n", .verbLog = "Exception at update Error: "};
    return change(failure, [&](Sql& db) { return ocdssUpdate(db, words); });
}

std::string Ocdss::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-ocdss command use: ocdss delete 'operatorcode'";
    }
    const Failure failure{
        .log = "Exception ocdssDelete Error: ", .reply = "\n", .verbLog = "Exception at delete Error: "};
    return change(failure, [&](Sql& db) { return ocdssDelete(db, words[2]); });
}

}  // namespace trelvon
