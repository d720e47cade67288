#include "core/stopping.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "platform/database.h"
#include "platform/process.h"

namespace trelvon {
namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");

using Clock = std::chrono::steady_clock;

std::atomic<bool> stopAsked = false;
std::atomic<bool> numbersLeft = false;
std::atomic<int> notice = -1;
// Set before stopAsked, as a count of the clock's ticks.
std::atomic<Clock::rep> deadline = 0;
static_assert(std::atomic<Clock::rep>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");

}  // namespace

void askToStop() noexcept {
    // Only the first stop sets the deadline: a second signal does not give more time.
    if (Clock::rep none = 0;
        deadline.compare_exchange_strong(none, (Clock::now() + stopGrace).time_since_epoch().count())) {
        endProgramsBy(Clock::time_point(Clock::duration(deadline)));
        endDatabaseWaitsBy(Clock::time_point(Clock::duration(deadline)));
    }
    stopAsked = true;
    if (const int descriptor = notice; descriptor >= 0) {
        const std::uint64_t one = 1;
        // Nobody reads the counter, so it stays readable; a full counter would be readable already.
        [[maybe_unused]] const ssize_t written = write(descriptor, &one, sizeof one);
    }
}

bool askedToStop() noexcept {
    return stopAsked;
}

std::optional<std::chrono::steady_clock::time_point> stopDeadline() noexcept {
    if (!stopAsked) {
        return std::nullopt;
    }
    return Clock::time_point(Clock::duration(deadline));
}

int stopNotice() noexcept {
    static const int descriptor = [] {
        const int made = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        notice = made;
        // A stop asked before there was a descriptor.
        if (made >= 0 && stopAsked) {
            askToStop();
        }
        return made;
    }();
    return descriptor;
}

bool leaveTheRest() noexcept {
    if (!stopAsked) {
        return false;
    }
    numbersLeft = true;
    return true;
}

bool numbersWereLeft() noexcept {
    return numbersLeft;
}

}  // namespace trelvon
