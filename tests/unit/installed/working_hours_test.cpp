#include "core/working_hours.h"

#include <gmock/gmock.h>

#include "core/app_config.h"

namespace trelvon {
namespace {

using namespace std::chrono;

constexpr system_clock::time_point monday = sys_days(2026y / March / 2);

// 1001 works from Monday to Friday, from nine to six, UTC.
struct WorkingHours : testing::Test {
    WorkingHours() {
        db.execute(
            "INSERT INTO pbx.extensions (extension, timezone, fromtime, totime, flexibletimings,"
            " dsun, dmon, dtue, dwed, dthu, dfri, dsat) VALUES ('1001', 'UTC', '09:00', '18:00', false,"
            " 0, 2, 3, 4, 5, 6, 0)");
    }

    void change(SqlText columns) { db.execute(SqlText::compose("UPDATE pbx.extensions SET {}", {columns})); }
    bool works(system_clock::time_point moment) { return checkDateTimeVerification(db, "1001", moment); }

    Sql db = appConfig::getInstance().getDbConnection();
    Transaction neverCommitted{db};
};

TEST_F(WorkingHours, OfficeHoursExcludeBothEndsAndDaysOff) {
    EXPECT_FALSE(works(monday + 9h + 999ms));
    EXPECT_TRUE(works(monday + 9h + 1s));
    EXPECT_TRUE(works(monday + days(4) + 18h - 1s));
    EXPECT_FALSE(works(monday + 18h));
    EXPECT_FALSE(works(monday - days(1) + 10h));
    EXPECT_FALSE(works(monday + days(5) + 10h));

    change("fromtime = '22:00', totime = '06:00'");
    EXPECT_FALSE(works(monday + 23h));
    EXPECT_FALSE(works(monday + 5h));
}

TEST_F(WorkingHours, ANumberWithoutOfficeHoursAlwaysWorks) {
    EXPECT_TRUE(checkDateTimeVerification(db, "unknown", monday));
    for (const SqlText columns : {SqlText("timezone = ''"), SqlText("fromtime = NULL"), SqlText("totime = NULL")}) {
        const Transaction undone(db);
        change(columns);
        EXPECT_TRUE(works(monday - 1h)) << columns.c_str();
    }
}

TEST_F(WorkingHours, FlexibleTimingsTakeTheHoursOfTheDay) {
    change("flexibletimings = true, tuefromtime = '19:00', tuetotime = '24:00'");
    EXPECT_FALSE(works(monday + days(1) + 10h));
    EXPECT_TRUE(works(monday + days(1) + 23h));
    EXPECT_TRUE(works(monday - 1h));
}

TEST_F(WorkingHours, TheZoneGivesTimeAndDayAndAnUnknownOneIsUtc) {
    change("timezone = 'Pacific/Auckland'");
    EXPECT_TRUE(works(monday - 2h));
    EXPECT_FALSE(works(monday + 10h));
    for (const char* zone : {"Mars/Olympus", "Pacific", "/usr/share/zoneinfo/NZ", "../zoneinfo/NZ", "file:NZ"}) {
        db.execute("UPDATE pbx.extensions SET timezone = $1", zone);
        EXPECT_TRUE(works(monday + 10h)) << zone;
        EXPECT_FALSE(works(monday + 8h)) << zone;
    }
}

TEST_F(WorkingHours, AHolidayWindowIncludesBothEndsOnItsOwnDate) {
    change("timezone = NULL");
    db.execute(
        "INSERT INTO pbx.nonworkingday (extension, timezone, callingdate, fromtime, totime)"
        " VALUES ('1001', 'Asia/Kolkata', '2026-03-03', '00:30', '01:30')");
    EXPECT_TRUE(works(monday + 19h - 1s));
    EXPECT_FALSE(works(monday + 19h));
    EXPECT_FALSE(works(monday + 20h));
    EXPECT_TRUE(works(monday + 20h + 1s));
    EXPECT_TRUE(works(monday + days(1) + 19h));
    EXPECT_TRUE(checkDateTimeVerification(db, "1002", monday + 19h));
}

TEST_F(WorkingHours, WhatCannotBeReadDecidesNothing) {
    db.execute("ALTER TABLE pbx.extensions ALTER fromtime TYPE text");
    change("fromtime = '09:00'");
    EXPECT_TRUE(works(monday));

    Sql unreachable({.url = "jdbc:postgresql://127.0.0.1:1/switch"});
    EXPECT_TRUE(checkDateTimeVerification(unreachable, "1001", monday));
}

}  // namespace
}  // namespace trelvon
