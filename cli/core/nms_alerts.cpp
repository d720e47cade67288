#include "core/nms_alerts.h"

#include "core/app_config.h"
#include "core/failure.h"
#include "platform/http.h"
#include "platform/json.h"

namespace trelvon {
namespace {

// The reply, and in the service the whole queue, waits for the request.
constexpr std::chrono::seconds patience{3};

struct AlertData {
    std::optional<std::string> alertType;
    std::optional<std::string> message;
    std::optional<std::string> messageDetail;
};

struct AlertKind {
    std::string_view kind;
    std::string_view alertType;
    std::string_view message;
    bool isAboutExtension = false;
};

constexpr AlertKind alertKinds[] = {
    {"longtalk", "Long-Talk", "Exceed Call-Duration"},
    {"backup", "Info", "Backup"},
    {"register", "Register", "Register:", true},
    {"unregister", "Un-Register", "Un-Register:", true},
};

AlertData wordingOf(const Alert& alert) {
    if (!alert.typed) {
        return {"Info", fmt::format("{} ({})", alert.subject, alert.detail), alert.text};
    }
    for (const auto& [kind, alertType, message, isAboutExtension] : alertKinds) {
        if (kind == alert.kind) {
            return {std::string(alertType), std::string(message) + (isAboutExtension ? alert.subject : ""),
                    (isAboutExtension ? "Extension : " : "") + alert.text};
        }
    }
    return {};
}

std::string documentOf(const Alert& alert) {
    const AlertData data = wordingOf(alert);
    JsonObject record;
    record.addText("ip", alert.serverAddress)
        .addText("alertType", data.alertType)
        .addText("message", data.message)
        .addBool("read", false)
        .addText("messageDetail", data.messageDetail)
        .addInteger("eventid", 0);
    return JsonObject().addList("alertDetailModel", {record}).text();
}

}  // namespace

void postAlertData(const Alert& alert) {
    const appConfig& config = appConfig::getInstance();
    const std::string url = config.nmsAlertUrl + "/api/v2/alertDetail/register";
    objlog.debug("Use api url:{} for hitting appType={}, for extension:{},commandmsg:{},commandexecutedon_serverip:{}",
                 url, alert.kind, alert.subject, alert.text, alert.serverAddress);
    try {
        const HttpResponse response =
            sendRequest({.method = "POST",
                         .url = url,
                         .headers = {"Content-Type: application/json", "Authorization: Cluster " + config.nmsapikey},
                         .body = documentOf(alert),
                         .connectTimeout = patience,
                         .readTimeout = patience});
        objlog.debug("{} Respond Code for Api:{}[({} , Respons code:{}",
                     response.status == 200 ? "Sucessfull" : "Failed", url, alert.text, response.status);
    } catch (const std::exception& error) {
        objlog.debug("Error Respond Code for Api:{}[({} , Error:{}", url, alert.text, error.what());
    }
}

}  // namespace trelvon
