#include "callcentre/common.h"
#include "callcentre/modules.h"

namespace trelvon {
namespace {

using callcentre::attemptConnected;

constexpr KeyedTable shifts{"callcenter.m_shift", "shiftname"};

// Whether a shift covers a time is read of every shift: a create and a move of a start hold this from their check to
// their write, so that two of them cannot each pass the check before the other writes.
constexpr SqlText everyShiftsTimes = "callcenter.m_shift.fromtime";

constexpr char badTime[] = "Please enter starttime in hh:mm:ss format";

constexpr Cell cells[] = {
    {"%15s %20s\t |", "Shift Name:", "shiftname"},
    {"%15s %20s\n", "Start Time:", "fromtime"},
    {"%15s %20s\t |", "End Tme:", "totime"},
    {"%15s %20s\n", "shiftinterval:", "shiftinterval", shown::number},
};

bool isTimeField(std::string_view field, int highest) {
    return field.size() <= 2 && consistsOf(field, decimalDigits) && toInt(field) <= highest;
}

bool isValidTime(std::string_view text) {
    const auto fields = splitKeepingEmpty(trim(text), ':');
    return fields.size() == 3 && isTimeField(fields[0], 23) && isTimeField(fields[1], 59) && isTimeField(fields[2], 59);
}

// A shift of negative length covers the time before its start, and one of a day or more covers every time.
bool liesInShift(Sql& db, std::string_view time, const SqlValue& exceptShift) {
    return db.exists(
        "SELECT 1 FROM callcenter.m_shift,"
        " LATERAL (SELECT CASE WHEN shiftinterval < 0 THEN totime ELSE fromtime END AS opens,"
        "                 CASE WHEN shiftinterval < 0 THEN fromtime ELSE totime END AS closes) AS span"
        " WHERE shiftname IS DISTINCT FROM $2 AND (shiftinterval NOT BETWEEN -1439 AND 1439 OR"
        "   CASE WHEN opens <= closes THEN $1::time BETWEEN opens AND closes"
        "        ELSE $1::time >= opens OR $1::time <= closes END)",
        time, exceptShift);
}

std::string noSuchShift(std::string_view name) {
    return fmt::format("agentshift: {} does not exists", name);
}

// Here and below, the database's sum of a time and an interval wraps at midnight.
std::string agentShiftCreate(Sql& db, std::string_view name, int minutes, std::string_view start) {
    const CheckLock times(db, everyShiftsTimes, "");
    if (liesInShift(db, start, std::nullopt)) {
        return fmt::format(
            "agentshift not created because starttime: {} lies in between some other"
            " kindly check and choose other time",
            start);
    }
    if (shifts.has(db, name)) {
        return fmt::format("agentshift: {}  already defined", name);
    }
    const auto inserted = db.execute(
        "INSERT INTO callcenter.m_shift (shiftname, fromtime, shiftinterval, totime)"
        " VALUES ($1, $2::time, $3::int, $2::time + make_interval(mins => $3::int))",
        name, start, minutes);
    return inserted > 0 ? fmt::format("agentshift: {} created", name) : "";
}

std::string agentShiftRead(Sql& db, std::string_view name) {
    if (isAll(name)) {
        return listing({.entry = "%5s) %s", .whenEmpty = "No agentshift exist \n"}, shifts.keys(db)) + '\n';
    }
    const Rows rows = shifts.rows(db, name);
    return (rows.empty() ? fmt::format("agentshift:{} does not exists\n", name) : report(cells, rows)) + '\n';
}

std::string updateStart(Sql& db, std::string_view name, std::string_view start) {
    const CheckLock times(db, everyShiftsTimes, "");
    if (liesInShift(db, start, name)) {
        return fmt::format("starttime:{} lies in between some other agentShift kindly check and choose other time",
                           start);
    }
    const auto changed = db.execute(
        "UPDATE callcenter.m_shift SET fromtime = $1::time,"
        " totime = $1::time + make_interval(mins => coalesce(shiftinterval, 0)) WHERE shiftname = $2",
        start, name);
    return changed > 0 ? fmt::format("starttime: {} updated for agentshift: {}", start, name) : noSuchShift(name);
}

std::string updateLength(Sql& db, std::string_view name, std::string_view length) {
    const int minutes = toInt(length);
    if (!shifts.has(db, name)) {
        return noSuchShift(name);
    }
    const auto changed = db.execute(
        "UPDATE callcenter.m_shift SET shiftinterval = $1::int, totime = fromtime + make_interval(mins => $1::int)"
        " WHERE shiftname = $2",
        minutes, name);
    return changed > 0 ? fmt::format("Interval: {} updated for agentshift: {}", length, name) : "";
}

std::string agentShiftUpdate(Sql& db, const Words& words) {
    if (!words.isOneOf(3, {"starttime", "interval"})) {
        return "Err: Invalid command";
    }
    return attemptConnected(db, {.log = "Exception at agentShiftUpdate Error:"}, [&] {
        return words.is(3, "starttime") ? updateStart(db, words[2], words[4]) : updateLength(db, words[2], words[4]);
    });
}

std::string agentShiftDelete(Sql& db, std::string_view name) {
    return fmt::format("agentshift with loginid: {} {}", name, shifts.remove(db, name) ? "deleted" : "does not exist");
}

}  // namespace

std::string AgentShift::create(const Words& words) {
    if (words.size() < 7) {
        return "error-agentshift command use: agentshift create 'name' interval 'value' starttime 'value'\n";
    }
    if (!isValidTime(words[6])) {
        return badTime;
    }
    return change({.log = "Exception at create Error:"}, [&](Sql& db) {
        return attemptConnected(db, {.log = "Exception at agentShiftCreate Error:"},
                                [&] { return agentShiftCreate(db, words[2], toInt(words[4]), words[6]); });
    });
}

std::string AgentShift::read(const Words& words) {
    if (words.size() < 3) {
        return "error-agentshift command use: agentshift read 'name/all'\n";
    }
    const Failure failure{.log = "Exception at agentShiftRead Error:", .verbLog = "Exception at read Error:"};
    return show(failure, [&](Sql& db) { return agentShiftRead(db, words[2]); });
}

std::string AgentShift::update(const Words& words) {
    if (words.size() < 5) {
        return "error-agentshift command use: agentshift update 'name' starttime 'value'\n"
               "or agentshift update 'name' interval 'value'\n";
    }
    if (words.is(3, "starttime") && !isValidTime(words[4])) {
        return badTime;
    }
    return change({.log = "Exception at update Error:"}, [&](Sql& db) { return agentShiftUpdate(db, words); });
}

std::string AgentShift::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-agentshift command use: agentshift delete 'name'";
    }
    const Failure failure{.log = "Exception at agentShiftDelete Error:", .verbLog = "Exception at delete Error:"};
    return change(failure, [&](Sql& db) { return agentShiftDelete(db, words[2]); });
}

}  // namespace trelvon
