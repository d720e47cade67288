#include "core/follow_ups.h"

#include "core/app_config.h"
#include "core/checks.h"
#include "core/failure.h"
#include "core/masking.h"
#include "core/nms_alerts.h"
#include "core/numbers.h"
#include "core/snmp_traps.h"
#include "core/state_machine.h"
#include "platform/text.h"

namespace trelvon {
namespace {

// The steps decide by the words as typed; what they log or send in an alert is masked.
struct Command {
    const Words& words;
    Words masked;
    std::string maskedLine;
};

std::string wordsBetween(const Words& words, std::size_t first, std::size_t end) {
    return join(std::span(words.begin() + first, words.begin() + end), " ");
}

std::optional<FeatureChange> featureChangeOf(const Words& words) {
    const bool dial = words.is(3, "dial");
    const std::size_t feature = dial ? 4 : 3;
    const bool namesFeature = dial ? words.isOneOf(feature, {"intercom", "isd", "std", "local"}) : words.size() == 5;
    const std::string_view state = words.orEmpty(feature + 1);
    if (words.isOneOf(0, {"extension", "outboundcos", "inboundcos"}) && words.is(1, "update") && namesFeature &&
        isOnOrOff(state)) {
        return FeatureChange{.object = words[0], .featurecode = words[feature], .on = isOn(state)};
    }
    return std::nullopt;
}

void snmpTrapStep(const Command& command) {
    const bool enabled = appConfig::getInstance().isSnmptrap();
    objlog.debug("Snmp Trap is Congigured to set System Level : {}", enabled);
    if (!enabled) {
        objlog.debug("Not Executing Snmp Trap for :{}", command.masked.orEmpty(0));
    } else if (command.words.size() < 5) {
        objlog.error("Can't send snmp trap of missing command:{}", command.maskedLine);
    } else if (const auto change = featureChangeOf(command.words)) {
        objlog.debug("Executing Snmp Trap for :{}", change->object);
        if (const Numbers numbers(command.words[2]); !numbers.refusal("")) {
            sendSnmpTraps(*change, numbers.list());
        }
    }
}

void stateMachineStep(const Command& command) {
    if (appConfig::getInstance().getSyncsm() == "0") {
        objlog.debug("Not Executing thirdparty(getSyncsm) for :{}", command.masked.orEmpty(0));
        return;
    }
    objlog.debug("Calling Third Party Url is Configured. ");
    const Words& words = command.words;
    if (!words.is(0, "extension") || !words.is(1, "update") || words.is(2, "restore")) {
        objlog.error("Can't Update Extension due to missing command:{}", command.maskedLine);
    } else if (words.size() < 5) {
        objlog.error("error in Extension >> updateExtensionapi:{}", command.maskedLine);
    } else {
        try {
            notifyStateMachine(words[2], wordsBetween(command.masked, 0, 5));
        } catch (const std::exception&) {
            objlog.error("error in Extension >> updateExtensionapi:{}", command.maskedLine);
        }
    }
}

// nmsalert VERB KIND [TEXT...]. Throws when a word is missing.
Alert raisedAlert(const Words& masked, std::string_view serverAddress) {
    return {.typed = true,
            .kind = masked[2],
            .subject = masked.isOneOf(2, {"register", "unregister"}) ? masked[3] : "",
            .text = wordsBetween(masked, 3, masked.size()),
            .serverAddress = std::string(serverAddress)};
}

Alert commandAlert(const Command& command, std::string_view serverAddress) {
    return {.typed = false,
            .kind = command.masked[0],
            .subject = command.masked[0],
            .detail = command.masked[1],
            .text = command.maskedLine,
            .serverAddress = std::string(serverAddress)};
}

// The setting comes last, as its first use costs a connection.
bool getsCommandAlert(const Words& words) {
    const appConfig& config = appConfig::getInstance();
    return !config.nmsAlertUrl.empty() && words.size() >= 3 && !words.is(0, "nmsalert") && !words.is(1, "read") &&
           config.clicommandalarm();
}

void nmsAlertStep(const Command& command, std::string_view serverAddress) {
    if (appConfig::getInstance().nmsAlertUrl.empty()) {
        objlog.debug("Not Executing NMS-Alert for :{}", command.masked.orEmpty(0));
        return;
    }
    objlog.debug("On defining NMS-AlertURL executing command to NMS-ALERT:{}", command.maskedLine);
    try {
        if (command.words.is(0, "nmsalert")) {
            postAlertData(raisedAlert(command.masked, serverAddress));
        } else if (getsCommandAlert(command.words)) {
            postAlertData(commandAlert(command, serverAddress));
        } else {
            objlog.debug("Not Executing nmsalert clicommand for :{} due to disable systemconfig or validate command",
                         command.maskedLine);
        }
    } catch (const std::exception& error) {
        objlog.error("error in calling api >> postAlertData:{},error:{}", command.maskedLine, error.what());
    }
}

}  // namespace

void prepareFollowUps(const Words& words) {
    // The configuration keeps the setting as it reads it now.
    getsCommandAlert(words);
}

void runFollowUps(const Words& words, std::string_view serverAddress) {
    const Command command{.words = words,
                          .masked = Words::splitAtBlanks(join(maskedWords(words.line()), " ")),
                          .maskedLine = pwd_hide(words.line())};
    snmpTrapStep(command);
    stateMachineStep(command);
    nmsAlertStep(command, serverAddress);
}

}  // namespace trelvon
