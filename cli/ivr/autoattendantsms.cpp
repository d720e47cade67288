#include "core/kit.h"
#include "ivr/autoattendant.h"
#include "ivr/modules.h"

namespace trelvon {
namespace {

constexpr char updateUsage[] =
    "error-autoattendantsms command use: autoattendantsms update 'number' 'step' mode 'day/night'\n"
    "error-autoattendantsms command use: autoattendantsms update 'number' 'step' active 'on/off'\n"
    "error-autoattendantsms command use: autoattendantsms update 'number' 'step' sms 'enter-message'\n";
constexpr char smsUsage[] =
    "error-autoattendantsms command use: autoattendantsms update 'number'  'step' sms 'enter-message'";

constexpr char listHeading[] = "autoattendant sms list: \n";

bool isMode(std::string_view typed) {
    return isOneOf(typed, {"day", "night"});
}

SqlValue asMode(std::string_view typed) {
    return equalsIgnoreCase(typed, "day") ? "D" : "N";
}

constexpr Option options[] = {
    {"mode", "mode", asMode,
     Check{isMode, "error-autoattendantsms command use: autoattendantsms update 'number' 'step' mode 'day/night'"}},
    {"active", "isactive", as::onOff,
     Check{isOnOrOff, "autoattendantsms command use: autoattendantsms update 'number' 'step' active 'on/off'"}},
    {"sms", "smsdata", restOfLine},
};

constexpr Cell cells[] = {
    {"%10s %10s\n", "Mode: ", "period"},
    {"%10s %10s\n", "Step: ", "step"},
    {"%10s %10s\n", "IsActive: ", "isactive", shown::onOrOff},
    {"%10s %10s\n\n", "Sms: ", "smsdata"},
};

bool hasStep(Sql& db, std::string_view number, std::string_view step) {
    return db.exists("SELECT 1 FROM pbx.m_autoattendant_sms WHERE accesscode = $1 AND step = $2", number, step);
}

std::string noSuchStep(std::string_view number, std::string_view step) {
    return fmt::format("autoattendantsms: {} does not exists with step: {}\n", number, step);
}

std::string noDetails(std::string_view typedWord) {
    return fmt::format("No details exists for autoattendantsms: {}", typedWord);
}

std::string autoattendantSmsCreate(Sql& db, std::string_view number, std::string_view step, std::string_view text,
                                   std::string_view mode) {
    if (!attendant::settings.has(db, number)) {
        return fmt::format("extension: {} does not exists as autoattendant\n", number);
    }
    const CheckLock steps(db, "pbx.m_autoattendant_sms.accesscode,step", fmt::format("{}\n{}", number, step));
    if (hasStep(db, number, step)) {
        return fmt::format("autoattendantsms: {} already exists with step: {} duplicate step not allowed\n", number,
                           step);
    }
    const auto inserted = db.execute(
        "INSERT INTO pbx.m_autoattendant_sms (accesscode, step, mode, smsdata, isactive) VALUES ($1, $2, $3, $4, true)",
        number, step, asMode(mode), text);
    if (inserted == 0) {
        return fmt::format("problem at autoattendantsms create for: {}\n", number);
    }
    return fmt::format("autoattendantsms created successfully for: {}\n", number);
}

// Both displays keep the order in which the steps are stored, also where the database would answer from an index.
std::string autoattendantSmsList(Sql& db, std::string_view typedWord) {
    const Rows rows = db.query("SELECT accesscode FROM pbx.m_autoattendant_sms ORDER BY ctid");
    return rows.empty() ? noDetails(typedWord) : listHeading + listing({.entry = "%5d- %7s", .heading = "\n"}, rows);
}

std::string autoattendantSmsRead(Sql& db, std::string_view number) {
    const Rows rows = db.query(
        "SELECT step, isactive, smsdata,"
        " CASE WHEN mode IN ('D', 'd') THEN 'Day' WHEN mode IS NOT NULL THEN 'Night' END AS period"
        " FROM pbx.m_autoattendant_sms WHERE accesscode = $1 ORDER BY ctid",
        number);
    return rows.empty() ? noDetails(number) : report(cells, rows);
}

std::string autoattendantSmsUpdate(Sql& db, const Option& option, const Words& words) {
    const std::string& number = words[2];
    const std::string& step = words[3];
    if (!hasStep(db, number, step)) {
        return noSuchStep(number, step);
    }
    const std::string value = option.valueIn(words, 5);
    const auto statement = SqlText::compose(
        "UPDATE pbx.m_autoattendant_sms SET {} = $1 WHERE accesscode = $2 AND step = $3", {option.column});
    if (db.execute(statement, option.stored(value), number, step) == 0) {
        return fmt::format("problem at {} update\n", words[4]);
    }
    return fmt::format("{}: {} updated successfully\n", words[4], option.word == "sms" ? value : toLower(value));
}

std::string autoattendantSmsDelete(Sql& db, std::string_view number, std::string_view step) {
    if (!hasStep(db, number, step)) {
        return noSuchStep(number, step);
    }
    if (db.execute("DELETE FROM pbx.m_autoattendant_sms WHERE accesscode = $1 AND step = $2", number, step) == 0) {
        return fmt::format("problem at autoattendantsms: {}\n", number);
    }
    return fmt::format("autoattendantsms: {} with step: {} deleted successfully\n", number, step);
}

}  // namespace

std::string AutoattendantSms::create(const Words& words) {
    if (words.size() < 6) {
        return "error-autoattendantsms command use: autoattendantsms create 'number' 'step' 'mode' 'sms'";
    }
    if (!isMode(words[4])) {
        return "error-autoattendantsms command: mode value can only be 'day/night' ";
    }
    return change({.log = "Exception at autoattendantSmsCreate Error: ", .reply = "\n"},
                  [&](Sql& db) { return autoattendantSmsCreate(db, words[2], words[3], words.rest(5), words[4]); });
}

std::string AutoattendantSms::read(const Words& words) {
    if (words.size() < 3) {
        return "error-autoattendantsms command use: autoattendantsms read 'all/number'";
    }
    const bool all = isAll(words[2]);
    return show({.log = "Exceptin at autoattendantSmsRead Error: ", .reply = all ? listHeading : ""},
                [&](Sql& db) { return all ? autoattendantSmsList(db, words[2]) : autoattendantSmsRead(db, words[2]); });
}

std::string AutoattendantSms::update(const Words& words) {
    const Option* option = findWord(options, words.orEmpty(4));
    if (!option || words.size() < 6) {
        return words.is(4, "sms") ? smsUsage : updateUsage;
    }
    if (const auto refusal = option->refusalBeforeQueueing(words[5])) {
        return *refusal;
    }
    return change({.log = "Exception at autoattendantSmsUpdate Error: ", .reply = "\n"},
                  [&](Sql& db) { return autoattendantSmsUpdate(db, *option, words); });
}

std::string AutoattendantSms::delete_(const Words& words) {
    if (words.size() < 4) {
        return "error-autoattendant command use: autoattendantsms delete 'number' 'step'";
    }
    return change({.log = "Exception autoattendantSmsDelete Error: ", .reply = "\n"},
                  [&](Sql& db) { return autoattendantSmsDelete(db, words[2], words[3]); });
}

}  // namespace trelvon
