#include "core/stopping.h"

#include <atomic>

namespace trelvon {
namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");

std::atomic<bool> stopAsked = false;
std::atomic<bool> numbersLeft = false;

}  // namespace

void askToStop() noexcept {
    stopAsked = true;
}

bool askedToStop() noexcept {
    return stopAsked;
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
