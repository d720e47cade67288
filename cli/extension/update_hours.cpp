#include "core/kit.h"
#include "extension/update_replies.h"

// The working days of a number, and its hours on each of them.
namespace trelvon {
namespace {

using tables::extensions;

struct Day {
    std::string_view word;
    std::string_view digit;
    SqlText workedColumn;
    SqlText fromColumn;
    SqlText toColumn;
};

// clang-format off
constexpr Day days[] = {
    {"sun", "1", "dsun", "sunfromtime", "suntotime"},
    {"mon", "2", "dmon", "monfromtime", "montotime"},
    {"tue", "3", "dtue", "tuefromtime", "tuetotime"},
    {"wed", "4", "dwed", "wedfromtime", "wedtotime"},
    {"thu", "5", "dthu", "thufromtime", "thutotime"},
    {"fri", "6", "dfri", "frifromtime", "fritotime"},
    {"sat", "7", "dsat", "satfromtime", "sattotime"},
};
// clang-format on

const Day& dayNumbered(std::string_view digit) {
    for (const Day& day : days) {
        if (day.digit == digit) {
            return day;
        }
    }
    throw std::invalid_argument(fmt::format("{} is not the digit of a day", digit));
}

std::string updateExtDay(Sql& db, const std::string& number, std::string_view digit, std::string_view state) {
    return attempt({.log = "Exception at updateExtDay() Error:", .reply = "\n"}, [&] {
        if (!extensions.has(db, number)) {
            return noSuchExtensionMisspelt(number);
        }
        const Day& day = dayNumbered(digit);
        return extensions.set(db, number, day.workedColumn, isOn(state) ? day.digit : "0")
                   ? fmt::format("{}-> {} Updated successfully\n", day.word, state)
                   : noRowChanged;
    });
}

Refusal checkDays(const Words& words) {
    const Numbers digits(words[4]);
    if (Refusal usage = usageUnless(words.isOneOf(5, {"on", "off"}), words, "'day/day-range (sun=1)' 'on/off'")) {
        return usage;
    }
    if (digits.isRange() && !isNumeric(digits.pieces()[0]) && !isNumeric(digits.pieces()[1])) {
        return "error-(day/day-range) should be numeric (sun=1)";
    }
    return std::nullopt;
}

std::string updateDays(Update& update, const std::string& number) {
    const Numbers digits(update.value());
    const int first = toInt(digits.isRange() ? digits.pieces()[0] : update.value());
    const int last = digits.isRange() ? toInt(digits.pieces()[1]) : first;
    if (first < 1 || last > 7) {
        return "error-(day/day-range) should be between 1-7";
    }
    return digits.each(
        [&](const std::string& digit) { return updateExtDay(update.db, number, digit, update.words[5]); });
}

Refusal checkDayTime(const Words& words) {
    return usageUnless(words.size() >= 7 && findWord(days, words[4]) && words.isOneOf(5, {"fromtime", "totime"}), words,
                       "'sun/mon/tue/wed/thu/fri/sat' 'totime/fromtime' 'value/reset'");
}

std::string updateExtensiondaytimezone(Update& update, const std::string& number) {
    const Day& day = *findWord(days, update.value());
    const SqlText column = update.words.is(5, "fromtime") ? day.fromColumn : day.toColumn;
    const std::string& time = update.words[6];
    return attempt({.log = fmt::format("error updateExtensiondaytimezone for {} message:", number)}, [&] {
        return extensions.set(update.db, number, column, isReset(time) ? SqlValue(std::nullopt) : time)
                   ? fmt::format("Update extension:{} with time:{}\n", number, time)
                   : "";
    });
}

constexpr UpdateOption options[] = {
    {"day", updateDays, Walk::once, checkDays},
    {"daytime", updateExtensiondaytimezone, Walk::each, checkDayTime},
};

}  // namespace

std::optional<UpdatePlan> planHours(const Words& words) {
    return planFrom(options, words);
}

}  // namespace trelvon
