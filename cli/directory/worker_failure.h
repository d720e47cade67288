#pragma once

#include <fmt/core.h>

#include "core/failure.h"

namespace trelvon {

// One reply for every failure. Only the log tells a failed statement from the rest, by its word "at".
inline Failure workerFailure(std::string_view worker, const std::string& reply) {
    return {.log = fmt::format("Exception at {} Error:", worker),
            .reply = reply,
            .verbLog = fmt::format("Exception {} Error:", worker),
            .verbReply = reply};
}

}  // namespace trelvon
