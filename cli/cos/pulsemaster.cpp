#include "core/kit.h"
#include "core/time_windows.h"
#include "cos/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable pulses{"pbx.m_pulsemaster", "pulsecode"};

constexpr char updateUsage[] =
    "error-pulsemaster command use: pulsemaster update 'pulsecode' pulse 'value in (sec)'\n"
    "or pulsemaster update 'pulsecode' rate 'enter-rate'\n"
    "or pulsemaster update 'pulsecode' fromtime 'time'\n"
    "or pulsemaster update 'pulsecode' totime 'time'\n";

constexpr Option options[] = {
    {"pulse", "pulse", Check{isNumeric, "error-pulse should be numeric"}},
    {"rate", "rate"},
};

struct WindowEnd {
    std::string_view word;
    SqlText column;
    std::string_view otherEnd;
    SqlText keepsOrder;  // with the new time as $2
    std::string_view wrongOrder;
};

constexpr WindowEnd windowEnds[] = {
    {"fromtime", "fromtime", "totime", "totime > $2::time", "greater"},
    {"totime", "totime", "fromtime", "fromtime < $2::time", "less"},
};

constexpr Cell cells[] = {
    {"%16s %5s\t |", "Pulse Code: ", "pulsecode"},
    {"%10s %5s\t |", "Gateway Code: ", "gateway"},
    {"%17s %5s\n", "Range: ", "range"},
    {"%10s %5s\t |", "Pulse in (sec): ", "pulse", shown::number},
    {"%12s %5s\t |", "Rate: ", "rate"},
    {"%10s %5s", "Fromtime-Totime: ", "fromtime"},
    {"%s-%s", "", "totime"},
};

std::string noSuchPulse(std::string_view code) {
    return fmt::format("pulse code: {} does not exists\n", code);
}

// The lock of the windows of one gateway and range, from the check that a window meets no other to its write.
CheckLock windowsLock(Sql& db, std::string_view gateway, std::string_view range) {
    return {db, "pbx.m_pulsemaster.gateway,range", fmt::format("{}\n{}", gateway, range)};
}

bool windowClashes(Sql& db, std::string_view gateway, std::string_view range, std::string_view from,
                   std::string_view to) {
    const auto statement =
        SqlText::compose("SELECT 1 FROM pbx.m_pulsemaster WHERE gateway = $1 AND range = $2 AND ({} OR {} OR {})",
                         {windowHolds("$3"), windowHolds("$4"), windowHasEndBetween("$3", "$4")});
    return db.exists(statement, gateway, range, from, to);
}

std::string pulseMasterCreate(Sql& db, const Words& words) {
    const std::string& code = words[2];
    const std::string& gateway = words[3];
    const std::string& range = words[4];
    const CheckLock record(db, pulses, code);
    const CheckLock windows = windowsLock(db, gateway, range);
    if (pulses.has(db, code)) {
        return fmt::format("pulsecode: {} already exists\n", code);
    }
    if (!tables::gateways.has(db, gateway)) {
        return fmt::format("gateway code: {} does not exists\n", gateway);
    }
    const bool wholeDay = words.orEmpty(5).empty() || words.orEmpty(6).empty();
    const std::string from = wholeDay ? "00:00:00" : words[5];
    const std::string to = wholeDay ? "23:59:59" : words[6];
    if (windowClashes(db, gateway, range, from, to)) {
        return fmt::format(
            "{}fromtime-totime: {}-{} coincides with other pulse code having same gateway code and range\n",
            wholeDay ? "default " : "", from, to);
    }
    if (db.execute("INSERT INTO pbx.m_pulsemaster (gateway, range, pulsecode, fromtime, totime)"
                   " VALUES ($1, $2, $3, $4::time, $5::time)",
                   gateway, range, code, from, to) == 0) {
        return "Error at pulsemaster create\n";
    }
    return fmt::format("pulsemaster created with pulsecode: {} gateway code: {} fromtime-totime: {}-{}\n", code,
                       gateway, from, to);
}

std::string pulseMasterRead(Sql& db, std::string_view code) {
    if (isAll(code)) {
        return listing({.entry = "%5s- %s\t", .whenEmpty = "no pulsemaster details exists"}, pulses.keys(db)) + '\n';
    }
    const Rows rows = pulses.rows(db, code);
    return rows.empty() ? noSuchPulse(code) : report(cells, rows) + '\n';
}

std::string pulseMasterUpdate(Sql& db, const Option& option, const Words& words) {
    const std::string& code = words[2];
    if (!pulses.has(db, code)) {
        return noSuchPulse(code);
    }
    if (!option.store(db, pulses, code, words[4])) {
        return "Error at pulsemaster update\n";
    }
    return fmt::format("{}: {} updated successfully at pulse code: {}\n", words[3], words[4], code);
}

// Unlike a new window, a moved one is tested only against the ends of the others.
bool movedWindowClashes(Sql& db, const Row& pulse, const WindowEnd& end, const std::string& time) {
    const auto afterMove = [&](std::string_view column) { return column == end.word ? time : pulse.text(column); };
    const auto statement =
        SqlText::compose("SELECT 1 FROM pbx.m_pulsemaster WHERE pulsecode <> $1 AND gateway = $2 AND range = $3 AND {}",
                         {windowHasEndBetween("$4", "$5")});
    return db.exists(statement, pulse.text("pulsecode"), pulse.text("gateway"), pulse.text("range"),
                     afterMove("fromtime"), afterMove("totime"));
}

std::string pulseMasterTimeUpdate(Sql& db, const WindowEnd& end, const Words& words) {
    const std::string& code = words[2];
    const std::string& time = words[4];
    const CheckLock record(db, pulses, code);
    const Rows rows = pulses.rows(db, code);
    if (rows.empty()) {
        return noSuchPulse(code);
    }
    const CheckLock windows = windowsLock(db, rows.back().text("gateway"), rows.back().text("range"));
    if (!db.exists(SqlText::compose("SELECT 1 FROM pbx.m_pulsemaster WHERE pulsecode = $1 AND {}", {end.keepsOrder}),
                   code, time)) {
        return fmt::format("{} can't be {} than or equal to {}: {}\n", words[3], end.wrongOrder, end.otherEnd,
                           rows.back().text(end.otherEnd));
    }
    if (movedWindowClashes(db, rows.back(), end, time)) {
        return fmt::format("{}: {} coincide with other pulse code having same gateway code and range\n", words[3],
                           time);
    }
    if (!pulses.set(db, code, end.column, time)) {
        return fmt::format("Error at pulsemaster {} update\n", words[3]);
    }
    return fmt::format("{}: {} updated sucessfully at pulse code: {}\n", words[3], time, code);
}

std::string pulseMasterDelete(Sql& db, std::string_view code) {
    if (!pulses.has(db, code)) {
        return noSuchPulse(code);
    }
    if (!pulses.remove(db, code)) {
        return "Error at pulsemaster delete\n";
    }
    return fmt::format("pulsemaster deleted successfully with pulse code: {}\n", code);
}

Failure failureOf(std::string_view verb, std::string log) {
    return {.log = std::move(log), .reply = "\n", .verbLog = fmt::format("Exception at {} Error: ", verb)};
}

}  // namespace

std::string PulseMaster::create(const Words& words) {
    if (words.size() < 5) {
        return "error-pulsemaster command use: pulsemaster create 'pulsecode' 'gwcode' 'gwrange'\n"
               "or pulsemaster create 'pulsecode' 'gwcode' 'gwrange' 'fromtime' 'totime'\n";
    }
    if (words.size() == 6) {
        return "error-pulsemaster command use: pulsemaster create 'pulsecode' 'gwcode' 'gwrange' 'fromtime' 'totime'";
    }
    return change(failureOf("create", "Exception at pulseMasterCreate Error: "),
                  [&](Sql& db) { return pulseMasterCreate(db, words); });
}

std::string PulseMaster::read(const Words& words) {
    if (words.size() < 3) {
        return "error-pulsemaster command use: pulsemaster read 'all/pulsecode'";
    }
    return show(failureOf("read", "Exception at pulseMasterRead Error: "),
                [&](Sql& db) { return pulseMasterRead(db, words[2]); });
}

std::string PulseMaster::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    if (const WindowEnd* end = findWord(windowEnds, words[3])) {
        return change(failureOf("update", "Exception at pulseMasterTimeUpdate"),
                      [&](Sql& db) { return pulseMasterTimeUpdate(db, *end, words); });
    }
    const Option* option = findWord(options, words[3]);
    if (const auto refusal = option ? option->refusalBeforeQueueing(words[4]) : std::nullopt) {
        return *refusal;
    }
    return change(failureOf("update", "Exception at pulseMasterUpdate Error: "),
                  [&](Sql& db) { return option ? pulseMasterUpdate(db, *option, words) : updateUsage; });
}

std::string PulseMaster::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-pulsemaster command use: pulsemaster delete 'pulsecode'";
    }
    return change(failureOf("delete", "Exception at pulseMasterDelete Error: "),
                  [&](Sql& db) { return pulseMasterDelete(db, words[2]); });
}

}  // namespace trelvon
