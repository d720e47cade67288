#include "core/kit.h"
#include "cos/calendar.h"
#include "cos/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable alarmTypes{"pbx.m_alarmtype", "alarmcode"};

// The operands of `create` and `delete`.
struct Call {
    explicit Call(const Words& words)
        : phone(words[2]),
          type(words[3]),
          isDaily(words.is(3, "da")),
          isDated(words.is(3, "fa")),
          time(words[5]),
          date(isDated ? words.orEmpty(7) : "") {}

    std::optional<LocalTime> moment(LocalTime now) const {
        return isDated ? occurrenceOn(date, time, now) : nextOccurrence(time, now);
    }

    std::string_view phone;
    std::string_view type;
    bool isDaily;
    bool isDated;
    std::string_view time;
    std::string_view date;
};

std::optional<std::string> usageFor(const Words& words, std::string_view verb, std::string_view beforeDatedUsage) {
    const std::string undated = fmt::format(
        "error-alarm command use: alarm {0} 'phonenumber', na time 'value(hhmm)' \n"
        "error-alarm command use: alarm {0} 'phonenumber', da time 'value(hhmm)' \n",
        verb);
    const std::string dated = fmt::format(
        "error-alarm command use: alarm {} 'phonenumber', fa time 'value(hhmm)' date 'value(ddmm)'\n", verb);
    if (words.isOneOf(3, {"na", "da"})) {
        return words.size() < 6 ? std::optional(undated) : std::nullopt;
    }
    if (words.is(3, "fa")) {
        return words.size() < 8 ? std::optional(std::string(beforeDatedUsage) + dated) : std::nullopt;
    }
    return undated + dated;
}

std::string described(const Call& call, std::string_view date) {
    return fmt::format("phonenumber:{},type:{},time:{} {}{}\n", call.phone, call.type, call.time,
                       date.empty() ? "" : ",date:", date);
}

std::string notCreated(const Call& call) {
    return "Failed to create alarm for " + described(call, call.date.substr(0, 2));
}

std::string unusableType(const Call& call, std::string_view defect, std::string_view remedy) {
    return fmt::format(
        "Failed to create alarm for phonenumber:{},due to {} alarmtype:{},Kindly {} alarm master for type\n",
        call.phone, defect, call.type, remedy);
}

std::string missingType(const Call& call) {
    return unusableType(call, "missing", "create");
}

std::string notDeleted(const Call& call, std::string_view reason) {
    return fmt::format("Failed to delete alarm for phonenumber:{},type:{}{}\n", call.phone, call.type, reason);
}

bool isCheckAlarmCurrentlyScheduled(Sql& db, const Call& call, LocalTime moment) {
    const Failure failure{.log = "Exception(1) at module isCheckAlarmCurrentlyScheduled at addAlarmData Error:",
                          .verbLog = "Exception at module isCheckAlarmCurrentlyScheduled at addAlarmData Error:"};
    const std::string id = attempt(failure, [&] {
        return db
            .value(
                "SELECT id FROM pbx.m_alarmdetail WHERE isactive AND phonenumber = $1 AND alarmtypecode = $2"
                " AND scheduleddate = $3::date AND scheduledtime = $4::time",
                call.phone, call.type, dateText(moment), timeText(moment))
            .value_or("");
    });
    return !id.empty();
}

bool insertCall(Sql& db, const Call& call, LocalTime moment, const Row& type) {
    return db.execute(
               "INSERT INTO pbx.m_alarmdetail (alarmsource, isactive, alarmtypeid, alarmtypecode, phonenumber,"
               " scheduleddate, scheduledtime, scheduleddatetime_epoch, repeatalarm, mon, tue, wed, thu, fri, sat, sun,"
               " languagecode, filepath, retrycount, retrydelay)"
               " VALUES ('admin', true, $1, $2, $3, $4::date, $5::time,"
               " extract(epoch FROM ($4::date + $5::time)::timestamptz), $6, $6, $6, $6, $6, $6, $6, $6,"
               " $7, $8, $9, $10)",
               type.integer("id"), call.type, call.phone, dateText(moment), timeText(moment), call.isDaily ? 1 : 0,
               type.text("defaultlanguage"), type.text("defaultfile"), type.integer("retrycount"),
               type.integer("retrydelay")) > 0;
}

std::string addAlarmData(Sql& db, const Call& call, LocalTime moment) {
    const Rows types = alarmTypes.rows(db, call.type);
    if (types.empty()) {
        return missingType(call);
    }
    if (!types.back().flag("active")) {
        return unusableType(call, "deactive", "activate");
    }
    const CheckLock scheduled(db, "pbx.m_alarmdetail.phonenumber", call.phone);
    if (isCheckAlarmCurrentlyScheduled(db, call, moment)) {
        return "alarm already created by callserver for " + described(call, call.date);
    }
    if (!insertCall(db, call, moment, types.back())) {
        return notCreated(call);
    }
    return "alarm created sucessfully for " + described(call, call.date);
}

std::string createAddAlarm(Sql& db, const Call& call, LocalTime now) {
    const auto moment = call.moment(now);
    if (!moment) {
        return notCreated(call);
    }
    return attempt({.log = "Exception at module setalarm at addAlarmData Error:", .reply = notCreated(call)},
                   [&] { return addAlarmData(db, call, *moment); });
}

// A full hour stands for every call within it.
std::string deleteAlarmData(Sql& db, const Call& call, LocalTime moment) {
    const std::string time = timeText(moment);
    const auto deleted = db.execute(
        "DELETE FROM pbx.m_alarmdetail WHERE isactive AND phonenumber = $1 AND alarmtypecode = $2"
        " AND scheduledtime::text LIKE $3 AND ($4::date IS NULL OR scheduleddate = $4::date)",
        call.phone, call.type, time.ends_with(":00:00") ? time.substr(0, 3) + '%' : time,
        call.isDated ? std::optional(dateText(moment)) : std::nullopt);
    if (deleted == 0) {
        return notDeleted(call, "due to non exist alarm");
    }
    return fmt::format("alarm  deleted for phonenumber:{},type:{}\n", call.phone, call.type);
}

std::string deleteAlarm(Sql& db, const Call& call, LocalTime now) {
    std::string invalid = notDeleted(call, "due to invalid alarm");
    if (!nextOccurrence(call.time, now) || (call.isDated && !hasDateLength(call.date))) {
        return invalid;
    }
    const auto moment = call.moment(now);
    if (!moment) {
        return invalid;
    }
    return attempt({.log = "Exception at module setalarm deleteAlarmData Error:", .reply = invalid},
                   [&] { return deleteAlarmData(db, call, *moment); });
}

constexpr char listHeading[] = "   id|Alarmdescription|Phonenumber|Scheduleddate|Scheduledtime|Repeateon";

std::string alarmRead(Sql& db, std::string_view phone) {
    constexpr SqlText all =
        "SELECT nullif(d.id, 0), t.description, d.phonenumber, d.scheduleddate, d.scheduledtime, CASE d.repeatalarm"
        " WHEN 1 THEN sun || ',' || mon || ',' || tue || ',' || wed || ',' || thu || ',' || fri || ',' || sat"
        " || '(sun=1)' WHEN 0 THEN '0' END"
        " FROM pbx.m_alarmdetail d LEFT JOIN pbx.m_alarmtype t ON t.alarmcode = d.alarmtypecode WHERE d.isactive";
    const Rows rows =
        isAll(phone) ? db.query(all) : db.query(SqlText::compose("{} AND d.phonenumber = $1", {all}), phone);
    return listHeading + alignedRows("\n%5s|%16s|%11s|%13s|%13s|%5s", rows);
}

}  // namespace

std::string newalarm::create(const Words& words) {
    if (const auto usage = usageFor(words, "create", " ")) {
        return *usage;
    }
    const Call call(words);
    return change({.log = "Exeception in module createAddAlarm error:", .reply = missingType(call)},
                  [&](Sql& db) { return createAddAlarm(db, call, localNow()); });
}

std::string newalarm::read(const Words& words) {
    if (words.size() < 3) {
        return "error-alarm command use: alarm read all/phonenumber";
    }
    return show({.log = "Exception at alarmcode read Error:", .reply = listHeading},
                [&](Sql& db) { return alarmRead(db, words[2]); });
}

std::string newalarm::delete_(const Words& words) {
    if (const auto usage = usageFor(words, "delete", "-Err")) {
        return *usage;
    }
    const Call call(words);
    return change({.log = "Exeception in module deleteAddAlarm error:", .reply = notDeleted(call, "")},
                  [&](Sql& db) { return deleteAlarm(db, call, localNow()); });
}

}  // namespace trelvon
