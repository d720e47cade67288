#include "cos/calendar.h"

#include <gtest/gtest.h>

namespace trelvon {
namespace {

using namespace std::chrono;

LocalTime at(year_month_day date, milliseconds sinceMidnight) {
    return local_days(date) + sinceMidnight;
}

std::string shown(std::optional<LocalTime> moment) {
    return moment ? dateText(*moment) + ' ' + timeText(*moment) : "nothing";
}

TEST(Calendar, AnUndatedCallRingsAtTheNextOccurrenceOfItsTime) {
    const LocalTime now = at(2031y / 12 / 31, 7h + 30min);
    EXPECT_EQ(shown(nextOccurrence("0730", now)), "2031-12-31 07:30:00");
    EXPECT_EQ(shown(nextOccurrence("0730", now + 1ms)), "2032-01-01 07:30:00");
    EXPECT_EQ(shown(nextOccurrence("00", now)), "2032-01-01 00:00:00");
    EXPECT_EQ(shown(nextOccurrence("2359xyz", now)), "2031-12-31 23:59:00");
    for (const char* impossible : {"24", "2575", "0760", "-1", "07-1"}) {
        EXPECT_EQ(shown(nextOccurrence(impossible, now)), "nothing") << impossible;
    }
    for (const char* unreadable : {"", "7", "730", "7:30", "07ab"}) {
        EXPECT_THROW(nextOccurrence(unreadable, now), std::invalid_argument) << unreadable;
    }
}

TEST(Calendar, ADayAloneMovesToTheNextMonthAndAFullDateNever) {
    const struct {
        year_month_day today;  // at noon
        const char* date;
        const char* time;
        const char* expected;
    } cases[] = {
        {2031y / 6 / 15, "16", "0700", "2031-06-16 07:00:00"},
        {2031y / 6 / 15, "15", "1300", "2031-07-15 13:00:00"},
        {2031y / 12 / 26, "25", "0700", "2032-01-25 07:00:00"},
        {2031y / 1 / 31, "30", "0700", "2031-02-28 07:00:00"},
        {2032y / 1 / 31, "31", "0700", "2032-02-29 07:00:00"},
        {2031y / 6 / 15, "31", "0700", "nothing"},
        {2031y / 6 / 15, "00", "0700", "nothing"},
        {2031y / 6 / 15, "2512", "0700", "2031-12-25 07:00:00"},
        {2031y / 6 / 15, "1506", "1201", "2031-06-15 12:01:00"},
        {2031y / 6 / 15, "1506", "1200", "nothing"},
        {2031y / 12 / 26, "2512", "0700", "nothing"},
        {2032y / 1 / 1, "2902", "0700", "2032-02-29 07:00:00"},
        {2031y / 1 / 1, "2902", "0700", "nothing"},
        {2031y / 1 / 1, "0113", "0700", "nothing"},
        {2031y / 1 / 1, "-1-1", "0700", "nothing"},
        {2031y / 1 / 1, "2512", "2575", "nothing"},
    };
    for (const auto& [today, date, time, expected] : cases) {
        EXPECT_EQ(shown(occurrenceOn(date, time, at(today, 12h))), expected) << date << ' ' << time;
    }
}

}  // namespace
}  // namespace trelvon
