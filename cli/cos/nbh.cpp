#include "core/kit.h"
#include "cos/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable windows{"pbx.nonworkingday", "id"};

constexpr char wholeDayForm[] = " nbh create 'ext-num' 'date(yyyy-mm-dd)'";
constexpr char timedForm[] =
    " nbh create 'ext-num' 'date(yyy-mm-dd)' 'fromtime(00-00-00)' 'totime(00-00-00)' 'time zone' 'hangup/transfer'"
    " 'transferno'";

struct Window {
    std::string_view number;
    std::string_view date;
    std::string from;
    std::string to;
    std::string_view zone;
    std::string_view app;
    std::string_view transferNumber;
};

Window windowIn(const Words& words) {
    return {.number = words[2],
            .date = words[3],
            .from = replaceAll(words.orEmpty(4), "-", ":"),
            .to = replaceAll(words.orEmpty(5), "-", ":"),
            .zone = words.orEmpty(6),
            .app = words.orEmpty(7),
            .transferNumber = words.orEmpty(8)};
}

bool insert(Sql& db, const Window& window) {
    return db.execute(
               "INSERT INTO pbx.nonworkingday (extension, callingdate, fromtime, totime, timezone, servingapp,"
               " servingdata) VALUES ($1, $2::date, $3::time, $4::time, $5, $6, $7)",
               window.number, window.date, window.from, window.to, window.zone, window.app, window.transferNumber) > 0;
}

std::string createWholeDay(Sql& db, std::string_view number, std::string_view date) {
    const std::string zone = db.value("SELECT current_setting('TIMEZONE')").value_or("");
    if (!insert(db, {number, date, "00:00:01", "23:59:59", zone, "hangup", ""})) {
        return fmt::format("invalid command use \n{}", wholeDayForm);
    }
    return fmt::format("Non Working Day create on {} FromTime:00:00:01 Totime:23:59:59 hangup \n", date);
}

std::string NbhCreate(Sql& db, const Window& window) {
    if (!tables::extensions.has(db, window.number)) {
        return fmt::format("Fail, extension {} not available in system\n", window.number);
    }
    if (equalsIgnoreCase(window.app, "transfer") && window.transferNumber.empty()) {
        return fmt::format("Fail, extension {} missing transferno\n", window.number);
    }
    if (window.from.empty() && window.to.empty()) {
        return createWholeDay(db, window.number, window.date);
    }
    if (!insert(db, window)) {
        return "invalid command use \n" + replaceAll(timedForm, "00-00-00", "00:00:00");
    }
    return fmt::format("Non Working Day create on {} FromTime:{} Totime {} {}({})\n", window.date, window.from,
                       window.to, window.app, window.transferNumber);
}

std::string nbhread(Sql& db, std::string_view number) {
    const std::string format = "%8s|%12s|%12s|%10s|%10s|%15s|%10s| %s\n";
    constexpr SqlText all =
        "SELECT id, extension, callingdate, fromtime, totime, timezone, servingapp, servingdata FROM pbx.nonworkingday";
    const Rows rows =
        isAll(number) ? db.query(all) : db.query(SqlText::compose("{} WHERE extension = $1", {all}), number);
    return aligned(format, "nbhid", "ext-num", "holiday date", "fromtime", "tomtime", "time zone", "execute",
                   "txfr no") +
           (rows.empty() ? alignedFields("%8s|%12s|%12s|%10s|%10s|%10s|%10s|%10s\n", std::vector<std::string>(8, "-"))
                         : alignedRows('\n' + format, rows));
}

std::string nbhdelete(Sql& db, std::string_view typedId) {
    const int id = toInt(typedId);
    return attempt({.log = "Exception at nbhdelete Error:", .reply = "-Err delete nbh\n"}, [&] {
        return fmt::format("delete {} nbh Index-> {}", windows.remove(db, id) ? "sucessfully" : "failed", typedId);
    });
}

}  // namespace

std::string nbh::create(const Words& words) {
    if (words.size() < 4) {
        return fmt::format("-error in nbh command use: \n{} \n{}", wholeDayForm, timedForm);
    }
    if (words.size() > 4 && words.size() < 8) {
        return fmt::format("-error in nbh command use: \n{}", timedForm);
    }
    return change({.reply = "error-failed to NbhCreate\n"}, [&](Sql& db) { return NbhCreate(db, windowIn(words)); });
}

std::string nbh::read(const Words& words) {
    if (words.size() < 3) {
        return "-error in nbh command use: nbh read ext-num/all";
    }
    return show({.log = "Exception at nbhread Error:", .reply = "-Err nbhread cbr\n"},
                [&](Sql& db) { return nbhread(db, words[2]); });
}

std::string nbh::delete_(const Words& words) {
    if (words.size() < 3) {
        return "-error in nbh command use: nbh delete nbhid";
    }
    return change({.log = "Exception at delete nbh Error:"}, [&](Sql& db) { return nbhdelete(db, words[2]); });
}

}  // namespace trelvon
