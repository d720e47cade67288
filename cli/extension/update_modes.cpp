#include "core/kit.h"
#include "extension/services.h"
#include "extension/update_setter.h"

// Night mode, working hours, and the way back to the default services.
namespace trelvon {
namespace {

constexpr Setter setters[] = {
    {{"nightmode", "nonworkingdata", resetsToNull},
     {.done = "Update Night Mode Number: {1} Extension: {0}\n",
      .failed = "error-failed to updateNightMode\n",
      .log = "On updateNightMode {0}",
      .unchanged = "Fail Update Night Mode Number: {1} Extension: {0}\n"}},
};

constexpr std::string_view dayColumns[] = {"dsun", "dmon", "dtue", "dwed", "dthu", "dfri", "dsat"};

constexpr SqlText setWorkingHours =
    "UPDATE pbx.extensions SET dsun = $1, dmon = $2, dtue = $3, dwed = $4, dthu = $5, dfri = $6, dsat = $7,"
    " fromtime = $8, totime = $9, timezone = $10";

std::string updateDefaultExt(Update& update, const std::string& number) {
    return attemptLogging("On updateDefaultExt {0}", fmt::format("-Err update {} set default", number), [&] {
        return removeFacilities(update.db, number) ? fmt::format("update {} to default\n", number)
                                                   : fmt::format("{} alreday set in default\n", number);
    });
}

std::string copyDayMod(Sql& db) {
    const Rows templates = db.query("SELECT * FROM pbx.daymod WHERE mod = 'day'");
    if (templates.empty()) {
        return " No update ,Create day-mod first..\n";
    }
    const Row& row = templates.front();
    std::vector<SqlValue> values;
    std::vector<std::string> workingDays;
    for (const std::string_view column : dayColumns) {
        const auto day = row.integer(column);
        values.emplace_back(day);
        if (day != 0) {
            workingDays.push_back(std::to_string(day));
        }
    }
    for (const std::string_view column : {"fromtime", "totime", "timezone"}) {
        values.push_back(row.isNull(column) ? SqlValue(std::nullopt) : SqlValue(row.text(column)));
    }
    if (db.run(setWorkingHours, values).changed == 0) {
        return "-error Update daymod for extensions";
    }
    return fmt::format("Update daymod from:{} to:{} days:{}(sun=1) TimeZone:{}", row.text("fromtime", "null"),
                       row.text("totime", "null"), join(workingDays, ","), row.text("timezone", "null"));
}

std::string clearDayMod(Sql& db) {
    db.execute(setWorkingHours, 0, 0, 0, 0, 0, 0, 0, std::nullopt, std::nullopt, "");
    return " Update daymod reset\n";
}

std::string updateDayMod(Update& update, const std::string& /*all*/) {
    const std::string& mode = update.option();
    return attempt({.log = fmt::format("exception at {} update daymod: ", mode),
                    .reply = fmt::format("failed to update extension {} dyamod", mode)},
                   [&] { return isReset(mode) ? clearDayMod(update.db) : copyDayMod(update.db); });
}

}  // namespace

std::optional<UpdatePlan> planModes(const Words& words) {
    if (words.is(3, "set") && words.is(4, "default")) {
        return UpdatePlan{updateDefaultExt};
    }
    if (isAll(words[2]) && words.isOneOf(3, {"set", "reset"}) && words.is(4, "daymod")) {
        return UpdatePlan{updateDayMod, Walk::once};
    }
    return planFrom(setters, words, runSetter);
}

}  // namespace trelvon
