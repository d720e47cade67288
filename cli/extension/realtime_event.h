#pragma once

#include <optional>
#include <string>

namespace trelvon {

// An event for the realtime service.
struct websocketApidata {
    std::optional<std::string> uuid;
    std::optional<std::string> topic;
    std::optional<std::string> subTopic;
    std::optional<std::string> number;
    std::optional<std::string> name;
    std::optional<std::string> state;
    std::optional<std::string> talkingToNumber;
    std::optional<std::string> talkingToName;
    std::optional<std::string> stateTime;
    std::optional<std::string> direction;
    std::optional<std::string> uuidOnHold;

    // All eleven members in this order, null where not set.
    std::string json() const;
};

}  // namespace trelvon
