#include "core/working_hours.h"

#include <cctz/time_zone.h>

#include "core/checks.h"
#include "core/failure.h"
#include "platform/text.h"

namespace trelvon {
namespace {

using Moment = std::chrono::system_clock::time_point;

// As they appear in column names; Sunday is day 1.
constexpr std::string_view weekdays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

struct Question {
    std::string_view number;
    Moment now;
    std::string_view logPrefix;
};

struct Decision {
    bool working = true;
    std::string text;
};

Decision decide(bool working, std::string_view application, std::string_view data) {
    return {working, fmt::format("{},{},{}", working ? "TRUE" : "FALSE", application, data)};
}

// The library opens whatever file a name leads to, and takes "localtime" for this machine's zone.
cctz::time_zone zoneOrUtc(const std::string& name) {
    const bool isZoneName = consistsOf(toLower(name), "abcdefghijklmnopqrstuvwxyz0123456789/_+-") &&
                            !name.starts_with('/') && name != "localtime";
    cctz::time_zone zone;
    return isZoneName && cctz::load_time_zone(name, &zone) ? zone : cctz::utc_time_zone();
}

struct LocalTime {
    std::string date;
    std::string time;
    int day;
};

LocalTime localTime(Moment now, const std::string& zoneName) {
    const cctz::time_zone zone = zoneOrUtc(zoneName);
    return {cctz::format("%Y-%m-%d", now, zone), cctz::format("%H:%M:%S", now, zone),
            toInt(cctz::format("%w", now, zone)) + 1};
}

// Fractions of a second do not count. Throws std::invalid_argument.
std::int64_t secondOfDay(const std::string& time) {
    const auto fields = splitKeepingEmpty(time.substr(0, time.find('.')), ':');
    if (fields.size() != 3) {
        throw std::invalid_argument("Unparseable date: \"" + time + '"');
    }
    return toInt(fields[0]) * 3600L + toInt(fields[1]) * 60L + toInt(fields[2]);
}

void logFailure(const Question& question, std::string_view step, const std::exception& error) {
    objlog.error("{}Exception at procedure getDateTimeVerification {} [for dest{}] Error:-{}", question.logPrefix, step,
                 question.number, error.what());
}

std::optional<Decision> openHolidayWindow(Sql& db, const Question& question) {
    std::string_view step = "of nonworkingday";
    try {
        const auto zones = db.column("SELECT timezone FROM pbx.nonworkingday WHERE extension = $1", question.number);
        step = "of nonworkingday query";
        for (const std::string& zone : zones) {
            const LocalTime local = localTime(question.now, zone);
            objlog.debug("{}ms:{} dni:{} tmzone:{} formatdate:{} formattime:{}", question.logPrefix,
                         question.now.time_since_epoch() / std::chrono::milliseconds(1), question.number, zone,
                         local.date, local.time);
            const Rows windows = db.query(
                "SELECT servingapp, servingdata FROM pbx.nonworkingday"
                " WHERE extension = $1 AND callingdate = $2::date AND $3::time BETWEEN fromtime AND totime",
                question.number, local.date, local.time);
            if (!windows.empty()) {
                return decide(false, windows.back().text("servingapp"), windows.back().text("servingdata"));
            }
        }
    } catch (const std::exception& error) {
        logFailure(question, step, error);
    }
    return std::nullopt;
}

// The numbers in the day columns, whichever column holds them.
std::string workingDaysOf(const Row& row) {
    std::string days;
    for (const std::string_view weekday : weekdays) {
        days += row.text(fmt::format("d{}", weekday)) + ',';
    }
    return days;
}

Decision judgeOfficeHours(const Row& row, std::string_view workingDays, Moment now) {
    const std::string zone = row.text("timezone");
    const LocalTime local = localTime(now, zone);
    const std::string_view today = row.flag("flexibletimings") ? weekdays[local.day - 1] : "";
    const std::string from = row.text(fmt::format("{}fromtime", today));
    const std::string to = row.text(fmt::format("{}totime", today));
    const std::string type = row.text("extension_type");
    if (from.empty() || to.empty() || zone.empty()) {
        return decide(true, type.empty() ? "phone" : type, row.text("data"));
    }
    const auto opens = secondOfDay(from);
    const auto closes = secondOfDay(to);
    const auto second = secondOfDay(local.time);
    objlog.debug("day{} fromtime:{} totime:{} formattime:{} formatdate:{}", local.day, from, to, local.time,
                 local.date);
    if (opens < second && second < closes && contains(workingDays, std::to_string(local.day))) {
        return decide(true, type, row.text("data"));
    }
    return decide(false, row.text("nonworkingapp"), row.text("nonworkingdata"));
}

Decision officeHours(Sql& db, const Question& question) {
    Decision decision;
    try {
        std::string workingDays;
        for (const Row& row :
             db.query("SELECT timezone, extension_type, data, nonworkingapp, nonworkingdata, fromtime, totime,"
                      " flexibletimings, sunfromtime, suntotime, monfromtime, montotime, tuefromtime, tuetotime,"
                      " wedfromtime, wedtotime, thufromtime, thutotime, frifromtime, fritotime, satfromtime, sattotime,"
                      " dsun, dmon, dtue, dwed, dthu, dfri, dsat FROM pbx.extensions WHERE extension = $1",
                      question.number)) {
            workingDays += workingDaysOf(row);
            try {
                decision = judgeOfficeHours(row, workingDays, question.now);
            } catch (const std::invalid_argument& error) {
                objlog.error("{}ParseException at getDateTimeVerification from extension query [for dest= {}] Error:{}",
                             question.logPrefix, question.number, error.what());
            }
        }
    } catch (const std::exception& error) {
        logFailure(question, "from extension query", error);
    }
    return decision;
}

}  // namespace

bool checkDateTimeVerification(Sql& db, std::string_view number, Moment now, std::string_view logPrefix) {
    const Question question{number, now, logPrefix};
    const auto holiday = openHolidayWindow(db, question);
    const Decision decision = holiday ? *holiday : officeHours(db, question);
    objlog.debug("{}Return str of GetDateVerification:{}", logPrefix, decision.text);
    return decision.working;
}

}  // namespace trelvon
