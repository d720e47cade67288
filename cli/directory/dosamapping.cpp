#include "core/kit.h"
#include "directory/modules.h"
#include "directory/worker_failure.h"

namespace trelvon {
namespace {

constexpr KeyedTable mappings{"pbx.m_dosanumbermapping", "extension"};
constexpr KeyedTable phones{"pbx.extensions", "extension", "extension_type = 'phone'"};

constexpr char deleteUsage[] =
    "error-dosamapping command use: dosamapping delete 'ext-number'\n"
    "or dosamapping delete 'ext-number' number 'mobile-num'";

constexpr char heading[] =
    "Dosa mapping details:\n"
    "  SNo| Extension|Mobile Number\n";

std::string dosaCreate(Sql& db, std::string_view number, std::string_view mobile) {
    if (!phones.has(db, number)) {
        return fmt::format("extension: {} does not exists as type phone\n", number);
    }
    const auto inserted =
        db.execute("INSERT INTO pbx.m_dosanumbermapping (extension, mobilenumber) VALUES ($1, $2)", number, mobile);
    return inserted > 0 ? fmt::format("dosamapping added extension: {} mapped number: {}\n", number, mobile) : "\n";
}

std::string dosaRead(Sql& db, const std::string& number) {
    constexpr SqlText all = "SELECT extension, mobilenumber FROM pbx.m_dosanumbermapping";
    const Rows rows = isAll(number) ? db.query(SqlText::compose("{} ORDER BY extension", {all}))
                                    : db.query(SqlText::compose("{} WHERE extension = $1", {all}), number);
    const std::string none = isAll(number) ? "no dosa mapping details exists"
                                           : "dosa mapping details does not exists for extension: " + number;
    return listing({.entry = "%5s|%10s|%5s", .perLine = 1, .heading = heading, .whenEmpty = none}, rows) + '\n';
}

// Without a mobile number, all that the extension has.
std::string dosaDelete(Sql& db, std::string_view number, std::optional<std::string_view> mobile) {
    if (!mappings.has(db, number)) {
        return fmt::format("dosamapping extension: {} does not exists\n", number);
    }
    if (!mobile) {
        return mappings.remove(db, number) ? fmt::format("dosamapping deleted extension: {}\n", number) : "\n";
    }
    if (db.execute("DELETE FROM pbx.m_dosanumbermapping WHERE extension = $1 AND mobilenumber = $2", number, *mobile) ==
        0) {
        return fmt::format("dosamapping number: {} does not exsits for extension: {}\n", *mobile, number);
    }
    return fmt::format("dosamapping deleted where extension: {} mapped number: {}\n", number, *mobile);
}

}  // namespace

std::string dosaMapping::create(const Words& words) {
    if (words.size() < 5) {
        return "error-dosamapping command use: dosamapping add 'ext-number' add 'number'";
    }
    return change(workerFailure("dosaCreate()", "\n"), [&](Sql& db) { return dosaCreate(db, words[2], words[4]); });
}

std::string dosaMapping::read(const Words& words) {
    if (words.size() < 3) {
        return "error-dosamapping command use: dosamapping read 'ext-number'/'all'";
    }
    return show(workerFailure("dosaRead()", heading), [&](Sql& db) { return dosaRead(db, words[2]); });
}

std::string dosaMapping::delete_(const Words& words) {
    if (words.size() < 3) {
        return deleteUsage;
    }
    return change(workerFailure("dosaDelete()", "\n"), [&](Sql& db) {
        if (words.size() == 3) {
            return dosaDelete(db, words[2], std::nullopt);
        }
        return words.size() >= 5 && words.is(3, "number") ? dosaDelete(db, words[2], words[4]) : deleteUsage;
    });
}

}  // namespace trelvon
