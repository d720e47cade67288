#include "extension/realtime_event.h"

#include "platform/json.h"

namespace trelvon {

std::string websocketApidata::json() const {
    return JsonObject()
        .addText("uuid", uuid)
        .addText("topic", topic)
        .addText("subTopic", subTopic)
        .addText("number", number)
        .addText("name", name)
        .addText("state", state)
        .addText("talkingToNumber", talkingToNumber)
        .addText("talkingToName", talkingToName)
        .addText("stateTime", stateTime)
        .addText("direction", direction)
        .addText("uuidOnHold", uuidOnHold)
        .text();
}

}  // namespace trelvon
