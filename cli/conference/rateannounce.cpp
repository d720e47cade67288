#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "conference/modules.h"
#include "core/kit.h"

namespace trelvon {
namespace {

constexpr KeyedTable rateAnnouncements{"pbx.m_rateannouncement", "caption"};

constexpr char unknownOption[] = "Err: Invalid command";

double toDouble(std::string_view text) {
    if (!isDouble(text)) {
        throw std::invalid_argument(fmt::format("For input string: \"{}\"", text));
    }
    // strtod knows every form that isDouble accepts, and stops at an f or d behind it.
    return std::strtod(trim(text).c_str(), nullptr);
}

std::string shortestText(double number, std::chars_format form) {
    std::array<char, 32> buffer{};
    return {buffer.data(), std::to_chars(buffer.data(), buffer.data() + buffer.size(), number, form).ptr};
}

std::string withFraction(const std::string& digits) {
    return contains(digits, ".") ? digits : digits + ".0";
}

// 2.0, 0.25, 1.2345678E7, 1.0E-4
std::string rateText(double rate) {
    if (std::isnan(rate)) {
        return "NaN";
    }
    if (std::isinf(rate)) {
        return rate < 0 ? "-Infinity" : "Infinity";
    }
    if (rate == 0 || (std::abs(rate) >= 1e-3 && std::abs(rate) < 1e7)) {
        return withFraction(shortestText(rate, std::chars_format::fixed));
    }
    const auto halves = split(shortestText(rate, std::chars_format::scientific), 'e');
    return fmt::format("{}E{}", withFraction(halves[0]), toInt(halves[1]));
}

std::string shownRate(std::string_view stored) {
    return rateText(toDouble(stored));
}

SqlValue asRate(std::string_view typed) {
    return rateText(toDouble(typed));
}

// A half goes to the even neighbour. The database refuses what does not fit the column.
SqlValue asRounded(std::string_view typed) {
    return fmt::format("{:.0f}", std::nearbyint(toDouble(typed)));
}

constexpr Option options[] = {
    {"filename", "filename", resetsTo("")},
    {"rate", "rate", asRate, resetsTo("0"), Check{isDouble, "Error: rate should be numeric"}},
    {"sequence", "sequence", asRounded, resetsTo("0")},
};

constexpr Cell cells[] = {
    {"%15s %20s\t |", "Code:", "caption"},
    {"%15s %20s\n", "File Name:", "filename"},
    {"%15s %20s\t |", "Rate:", "rate", {.whenNull = "0", .rewrite = shownRate}},
    {"%15s %5s\n", "Sequence:", "sequence", shown::number},
};

Rows lookUp(Sql& db, std::string_view code) {
    return db.query("SELECT * FROM pbx.m_rateannouncement WHERE lower(caption) = lower($1)", code);
}

std::string noSuchCode(std::string_view code) {
    return fmt::format("RateAnnounce code: {} does not exist", code);
}

std::string rateAnnounceCreate(Sql& db, std::string_view code, std::string_view file) {
    // Codes that differ only in case are one code, which the table's key does not know.
    const CheckLock record(db, "pbx.m_rateannouncement.lower(caption)", "lower($1)", code);
    if (!lookUp(db, code).empty()) {
        return fmt::format("RateAnnounce: {} already exists", code);
    }
    if (db.execute("INSERT INTO pbx.m_rateannouncement (caption, filename) VALUES ($1, $2)", code, file) == 0) {
        return "";
    }
    return fmt::format("RateAnnounce: {} created successfully", code);
}

std::string rateAnnounceRead(Sql& db, std::string_view code) {
    const Rows rows =
        isAll(code) ? db.query("SELECT caption, coalesce(sequence, 0) FROM pbx.m_rateannouncement") : lookUp(db, code);
    if (rows.empty()) {
        return fmt::format("No RateAnnounce exist for:{}\n", code);
    }
    return isAll(code) ? listing({.entry = "%5s) %s(%s)"}, rows) : report(cells, rows);
}

std::string rateAnnounceUpdate(Sql& db, const Option* option, const Words& words) {
    const Rows rows = lookUp(db, words[2]);
    if (rows.empty()) {
        return noSuchCode(words[2]);
    }
    if (!option) {
        return unknownOption;
    }
    if (!option->store(db, rateAnnouncements, rows.back().text("caption"), words[4])) {
        return "Issue at RateAnnounce update";
    }
    return fmt::format("RateAnnounce {}: {} updated", words[3], words[4]);
}

std::string rateAnnounceDelete(Sql& db, std::string_view code) {
    const Rows rows = lookUp(db, code);
    if (rows.empty()) {
        return noSuchCode(code);
    }
    if (!rateAnnouncements.remove(db, rows.back().text("caption"))) {
        return "";
    }
    return fmt::format("Rate Announce code: {} deleted", code);
}

}  // namespace

std::string RateAnnounce::create(const Words& words) {
    if (words.size() < 3) {
        return "error-rateannounce command use: rateannounce create 'code' 'filename\n";
    }
    return change({.log = "Exception at rateAnnounceCreate Error:"},
                  [&](Sql& db) { return rateAnnounceCreate(db, words[2], words.orEmpty(3)); });
}

std::string RateAnnounce::read(const Words& words) {
    if (words.size() < 3) {
        return "error-rateannounce command use: rateannounce  read 'code/all'";
    }
    return show({.log = "Exception at rateAnnounceRead Error:"},
                [&](Sql& db) { return rateAnnounceRead(db, words[2]) + '\n'; });
}

std::string RateAnnounce::update(const Words& words) {
    if (words.size() < 5) {
        return "error-rateannounce command use: rateannounce update 'code' filename 'value/reset'\n"
               "or rateannounce update 'code' rate 'value/reset'\n"
               "or rateannounce update 'code' sequence 'value'\n";
    }
    const Option* option = findWord(options, words[3]);
    if (const auto refusal = option ? option->refusalBeforeQueueing(words[4]) : std::nullopt) {
        return *refusal;
    }
    return change({.log = "Exception at rateAnnounceUpdate Error:", .reply = option ? "" : unknownOption},
                  [&](Sql& db) { return rateAnnounceUpdate(db, option, words); });
}

std::string RateAnnounce::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-rateannounce command use: rateannounce delete 'code'";
    }
    return change({.log = "Exception at rateAnnounceDelete Error:"},
                  [&](Sql& db) { return rateAnnounceDelete(db, words[2]); });
}

}  // namespace trelvon
