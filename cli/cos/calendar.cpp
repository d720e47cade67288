#include "cos/calendar.h"

#include <fmt/core.h>

#include <algorithm>
#include <ctime>
#include <stdexcept>

#include "platform/text.h"

namespace trelvon {
namespace {

using namespace std::chrono;

std::optional<minutes> timeOfDay(std::string_view time) {
    if (time.size() != 2 && time.size() < 4) {
        throw std::invalid_argument(fmt::format("Unparseable time: \"{}\"", time));
    }
    const int hour = toInt(time.substr(0, 2));
    const int minute = time.size() == 2 ? 0 : toInt(time.substr(2, 2));
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        return std::nullopt;
    }
    return hours(hour) + minutes(minute);
}

// Not ok() when there is no such day.
year_month_day dayNamed(std::string_view date, year_month_day today) {
    if (!hasDateLength(date)) {
        throw std::invalid_argument(fmt::format("Unparseable date: \"{}\"", date));
    }
    const auto twoDigitsAt = [&](std::size_t at) { return std::max(toInt(date.substr(at, 2)), 0); };
    return today.year() / (date.size() == 2 ? today.month() : month(twoDigitsAt(2))) / twoDigitsAt(0);
}

year_month_day addMonth(year_month_day date) {
    const year_month_day later = date + months(1);
    return later.ok() ? later : later.year() / later.month() / last;
}

}  // namespace

LocalTime localNow() {
    const auto now = floor<milliseconds>(system_clock::now());
    const std::time_t second = system_clock::to_time_t(now);
    std::tm fields{};
    localtime_r(&second, &fields);
    return LocalTime(now.time_since_epoch() + seconds(fields.tm_gmtoff));
}

std::string dateText(LocalTime moment) {
    const year_month_day date(floor<days>(moment));
    return fmt::format("{:04}-{:02}-{:02}", int(date.year()), unsigned(date.month()), unsigned(date.day()));
}

std::string timeText(LocalTime moment) {
    const hh_mm_ss time(moment - floor<days>(moment));
    return fmt::format("{:02}:{:02}:{:02}", time.hours().count(), time.minutes().count(), time.seconds().count());
}

std::optional<LocalTime> nextOccurrence(std::string_view time, LocalTime now) {
    const auto sinceMidnight = timeOfDay(time);
    if (!sinceMidnight) {
        return std::nullopt;
    }
    const LocalTime today = floor<days>(now) + *sinceMidnight;
    return today >= now ? today : today + days(1);
}

std::optional<LocalTime> occurrenceOn(std::string_view date, std::string_view time, LocalTime now) {
    const auto sinceMidnight = timeOfDay(time);
    const year_month_day named = dayNamed(date, year_month_day(floor<days>(now)));
    if (!sinceMidnight || !named.ok()) {
        return std::nullopt;
    }
    const bool movesOn = date.size() == 2 && local_days(named) <= now;
    const LocalTime moment = local_days(movesOn ? addMonth(named) : named) + *sinceMidnight;
    return moment > now ? std::optional(moment) : std::nullopt;
}

bool hasDateLength(std::string_view date) {
    return date.size() == 2 || date.size() == 4;
}

}  // namespace trelvon
