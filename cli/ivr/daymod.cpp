#include "core/kit.h"
#include "ivr/modules.h"

namespace trelvon {
namespace {

constexpr char usageHead[] = "error incomplete daymod command use :-\n";
constexpr char readFailed[] = "-error to read day mod\n";

// The column of a working day holds the day's number, counted from 1.
constexpr SqlText weekdays[] = {"dsun", "dmon", "dtue", "dwed", "dthu", "dfri", "dsat"};

constexpr Option times[] = {{"fromtime", "fromtime"}, {"totime", "totime"}};

std::string workingDays(const Row& row) {
    std::vector<std::string> days;
    for (const SqlText column : weekdays) {
        if (const auto day = row.integer(column.c_str()); day != 0) {
            days.push_back(std::to_string(day));
        }
    }
    return join(days, ",");
}

std::string readdaymod(Sql& db) {
    std::string text;
    for (const Row& row : db.query("SELECT * FROM pbx.daymod")) {
        text += aligned("%20s- %s\n", "From Time", row.text("fromtime", "null"));
        text += aligned("%20s- %s\n", "To Time", row.text("totime", "null"));
        text += aligned("%20s- %s (sun=1)\n", "working day", workingDays(row));
        text += aligned("%20s- %s\n", "Time Zone", row.text("timezone", "null"));
    }
    return text.empty() ? "daymod not define !Kindly create daymod first" : text;
}

std::string updatedaymod(Sql& db, SqlText column, const SqlValue& value, const Words& words) {
    if (db.execute(SqlText::compose("UPDATE pbx.daymod SET {} = $1", {column}), value) == 0) {
        return "";
    }
    return fmt::format("update {} {} {}", words[2], words[3], words.is(2, "timezone") ? "" : words[4]);
}

std::string updateDay(Sql& db, const Words& words) {
    const int day = toInt(words[3]);
    if (day < 1 || day > std::ssize(weekdays)) {
        return "day-number should be range 1-7\n";
    }
    if (!isOnOrOff(words[4])) {
        return "invalid option on/off\n";
    }
    return updatedaymod(db, weekdays[day - 1], isOn(words[4]) ? day : 0, words);
}

std::string updateTime(Sql& db, const Words& words) {
    const Option* time = findWord(times, words[3]);
    return time ? updatedaymod(db, time->column, words[4], words) : "invalid time mod 'fromtime/totime'\n";
}

std::string updateTimeZone(Sql& db, const Words& words) {
    return updatedaymod(db, "timezone", words[3], words);
}

struct Form {
    std::string_view word;
    std::size_t wordCount;
    std::string (*worker)(Sql& db, const Words& words);
    std::string_view usage;
};

constexpr Form forms[] = {
    {"day", 5, updateDay, " daymod update 'day' 'day-number(e.g sun=1)' 'on/off'\n"},
    {"time", 5, updateTime, " daymod update 'time' 'fromtime/totime' 'time e.g 00:00:00'\n"},
    {"timezone", 4, updateTimeZone, " daymod update timezone 'timezone-info'\n"},
};

std::string updateUsage() {
    std::string usage = usageHead;
    for (const Form& form : forms) {
        usage += form.usage;
    }
    return usage;
}

}  // namespace

// A missing template is written at once, even while commands are queued.
std::string daymod::create(const Words& /*words*/) {
    return show({.log = "Exception at daymod create Error:", .reply = "-error to create day mod\n"}, [&](Sql& db) {
        const CheckLock theRow(db, "pbx.daymod", "");
        if (db.exists("SELECT mod FROM pbx.daymod")) {
            return std::string(istrelvon ? queueMarker : "Day Mod alread define\n");
        }
        db.execute("INSERT INTO pbx.daymod (mod) VALUES ('day')");
        return std::string("Day Mod created\n");
    });
}

std::string daymod::read(const Words& /*words*/) {
    return show({.log = "Exception at daymod read Error:", .reply = readFailed}, readdaymod);
}

std::string daymod::update(const Words& words) {
    if (words.size() < 4) {
        return replaceAll(updateUsage(), "(e.g sun", "(ex:sun");
    }
    const Form* form = findWord(forms, words[2]);
    if (!form) {
        return updateUsage();
    }
    if (words.size() < form->wordCount) {
        return fmt::format("{}{}", usageHead, form->usage);
    }
    const Failure failure{.log = "Exception at updatedaymod Error:",
                          .reply = fmt::format("-Err updating {}\n", words[2]),
                          .verbLog = "Exception at daymod update Error:",
                          .verbReply = readFailed};
    return change(failure, [&](Sql& db) { return form->worker(db, words); });
}

}  // namespace trelvon
