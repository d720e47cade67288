#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// The machine's wall clock, and the moment that the words of an alarm call stand for.
namespace trelvon {

using LocalTime = std::chrono::local_time<std::chrono::milliseconds>;

LocalTime localNow();
std::string dateText(LocalTime moment);  // 2031-12-25
std::string timeText(LocalTime moment);  // 07:30:00

// Both throw std::invalid_argument for a word that cannot be read, and give nothing for a time or a day that does not
// exist. A time is hh or hhmm; further characters do not count.

// Today at that time, or tomorrow when it has passed.
std::optional<LocalTime> nextOccurrence(std::string_view time, LocalTime now);
// A date ddmm lies in this year, and gives nothing once it has passed. A date dd lies in this month when the day is
// still to come, and otherwise in the next, on its last day at the latest.
std::optional<LocalTime> occurrenceOn(std::string_view date, std::string_view time, LocalTime now);

bool hasDateLength(std::string_view date);

}  // namespace trelvon
