#pragma once

#include <chrono>
#include <optional>

// A process that is asked to stop finishes the number at hand, and leaves the rest of a range for another run.
namespace trelvon {

// A process that is asked to stop ends within this time of the stop, whatever is left.
inline constexpr std::chrono::seconds stopLimit{3};
// What it still waits for to finish the number at hand, the programs that it starts and the locks that it waits for,
// ends within this time of the stop, all of it together; the rest of the limit is for ending the process.
inline constexpr std::chrono::milliseconds stopGrace = stopLimit - std::chrono::seconds(1);

// Safe in a signal handler.
void askToStop() noexcept;
bool askedToStop() noexcept;
// When the time to finish the number at hand is over; nothing before a stop.
std::optional<std::chrono::steady_clock::time_point> stopDeadline() noexcept;
// A descriptor that turns readable once a stop is asked, and stays so: a wait on it ends then. Negative when it
// cannot be had, which poll() passes over.
int stopNotice() noexcept;

// Asked by a loop over numbers before each of them: true when this one and the rest must be left. They are then
// counted as left undone.
bool leaveTheRest() noexcept;
// Whether some loop has left numbers undone.
bool numbersWereLeft() noexcept;

}  // namespace trelvon
