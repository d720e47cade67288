#pragma once

// A process that is asked to stop finishes the number at hand, and leaves the rest of a range for another run.
namespace trelvon {

// Safe in a signal handler.
void askToStop() noexcept;
bool askedToStop() noexcept;
// A descriptor that turns readable once a stop is asked, and stays so: a wait on it ends then. Negative when it
// cannot be had, which poll() passes over.
int stopNotice() noexcept;

// Asked by a loop over numbers before each of them: true when this one and the rest must be left. They are then
// counted as left undone.
bool leaveTheRest() noexcept;
// Whether some loop has left numbers undone.
bool numbersWereLeft() noexcept;

}  // namespace trelvon
