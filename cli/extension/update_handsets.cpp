#include "core/kit.h"
#include "core/local_services.h"
#include "extension/realtime_event.h"
#include "extension/update.h"

// Orders for a managed handset, which the realtime service delivers.
namespace trelvon {
namespace {

constexpr char eventAddress[] = "https://127.0.0.1/api/v2/realtime/sendEvent";

struct HandsetEvent {
    std::string_view word;
    const char* name;
    Walk walk = Walk::eachFirstPart;
};

constexpr HandsetEvent events[] = {
    {"erase", "resetAppData"},
    {"factoryreset", "factoryReset"},
};

std::string executeProcessCommand(Update& update, const std::string& number, const HandsetEvent& event) {
    objlog.debug("Use api url:{} for hitting appType={}, for extension:{}", eventAddress, update.option(), number);
    const Failure failure{.log = fmt::format("Error Respond Code for Api:{}[{}] Error code:", eventAddress, event.name),
                          .reply = fmt::format("{} api execution Error\n", event.name)};
    return attempt(failure, [&] {
        const HttpRequest request{.method = "POST",
                                  .url = eventAddress,
                                  .headers = {"Content-Type: application/json"},
                                  .body = websocketApidata{.topic = "mdm_" + number, .subTopic = event.name}.json()};
        const long status = sendRequest(withApiTimeouts(request)).status;
        objlog.debug("{} Respond Code for Api:{}[{}] Respons code:{}", status == 200 ? "Sucessfull" : "Failed",
                     eventAddress, event.name, status);
        return fmt::format("{} api execution {}\n", event.name, status == 200 ? "sucessfull" : "failed");
    });
}

}  // namespace

std::optional<UpdatePlan> planHandsets(const Words& words) {
    return planFrom(events, words, executeProcessCommand);
}

}  // namespace trelvon
