#include "core/directory_files.h"
#include "core/kit.h"
#include "extension/update_replies.h"

// The options that store their value in one column, and share their replies.
namespace trelvon {
namespace {

using tables::extensions;

struct Choice {
    std::string_view word;
    std::string_view stored;
};

constexpr Choice mailboxTimes[] = {{"off", "0"}, {"all", "1"}, {"day", "2"}, {"night", "3"}};

constexpr Choice channelStatuses[] = {
    {"c1", "Available"}, {"c2", "Busy"}, {"c3", "On Break-Lunch"}, {"c4", "On Break-Tea"}, {"c5", "Logged Out"},
};

bool isMailboxTime(std::string_view typed) {
    return findWord(mailboxTimes, typed) != nullptr;
}

std::string mailboxTimeDigit(std::string_view typed) {
    return std::string(findWord(mailboxTimes, typed)->stored);
}

SqlValue asMailboxTime(std::string_view typed) {
    return mailboxTimeDigit(typed);
}

bool isCampOnMode(std::string_view typed) {
    return isOneOf(typed, {"ring", "music"});
}

SqlValue asCampOnMode(std::string_view typed) {
    return equalsIgnoreCase(typed, "ring");
}

// A column of numbers or times refuses this text.
constexpr Reset notApplicable = resetsTo("N/A");

constexpr Check switchWord{isOnOrOff, "error-extension command use: extension update 'ext-number' {option} 'on/off'"};
constexpr Check stripPattern{
    isStripPattern,
    "error-extension command use: extension update 'ext-number' {option} 'numberstrip(++,--,0-9)/reset'"};
constexpr Check channelCount{
    isNumeric, "error-extension command use: extension update 'ext-number' maxchannel 'maxchannel(numeric only)'"};
constexpr Check ringTime{isNumeric,
                         "error-extension command use: extension update 'ext-number' {option} 'value (numeric only)'"};
constexpr Check numeric{isNumeric, "only numeric value allowed for {option}"};
constexpr Check campOnTime{isNumeric, "{option} value should be numeric only"};
constexpr Check mailboxTime{
    isMailboxTime, "error-extension command use: extension update 'ext-number' calltransfertovm 'off/all/day/night'"};
constexpr Check campOnMode{isCampOnMode,
                           "error-extension command use: extension update 'ext-number' setcamponmode 'ring/music'"};
constexpr Reference knownController{tables::gatewayControllers, "GatewayController Code Does Not Exist!!"};

constexpr Option options[] = {
    {"fromtime", "fromtime", notApplicable},
    {"totime", "totime", notApplicable},
    {"timezone", "timezone", notApplicable},
    {"filepath", "column1", notApplicable},
    {"textpath", "column2", notApplicable},
    {"macaddress", "macid", notApplicable},
    {"nbhapplication", "nonworkingapp", notApplicable},
    {"nbhtransfernum", "nonworkingdata", notApplicable},
    {"customdestination", "customedestination", notApplicable},
    {"parkqueue", "column8", notApplicable},
    {"attendantqueue", "column9", notApplicable},
    {"confqueue", "column10", notApplicable},
    {"failover", "failover", notApplicable},
    {"queryon", "queryon", notApplicable},
    {"misscalldialdestination", "misscalldialdestination", notApplicable},
    {"emailId", "emailid", notApplicable},
    {"smsnumber", "smsnumber", notApplicable},
    {"dialnumber", "dialnumber", notApplicable},
    {"ringbacktone", "ringbacktone", notApplicable},
    {"overridemoh", "overridemoh", notApplicable},
    {"chimepath", "chimepath", notApplicable},
    {"vmgreeting", "personalvmgreeting", notApplicable},
    {"transfertoagentrbt", "transfertoagent_ringback", notApplicable},
    {"dialtype", "dialtype", notApplicable},
    {"imeinumber", "imeinumber", notApplicable},
    {"playerside", "side", notApplicable},
    {"parktime", "parkexpiryinterval", resetsTo("0")},
    {"busytime", "busyreleaseinterval", resetsTo("0")},
    {"numberstrip", "destinationstrip", stripPattern, notApplicable},
    {"callerstrip", "callerstrip", stripPattern, notApplicable},
    {"maxchannel", "maxchannel", channelCount},
    {"ringtime", "ringtime", ringTime},
    {"nightringtime", "nightringtime", ringTime},
    {"cfnatime", "cfnatime", numeric},
    {"chimeinterval", "chimeinterval", numeric},
    {"camponinterval", "campon_retry_interval", campOnTime},
    {"abartimeout", "abar_timeout", campOnTime},
    {"calltransfertovm", "calltransfertovm", asMailboxTime, mailboxTime},
    {"controlname", "controlname", restOfLine, notApplicable},
    {"rsuip", "remoteuserip", restOfLine, notApplicable},
    {"alertinfo", "alertinfo", restOfLine, notApplicable},
    {"splitrecordingfile", "splitrecordingfile_inminutes", restOfLine, notApplicable},
    {"gatewaycontrollercode", "gatewaycontrollercode", knownController, notApplicable},

    {"srtp", "srtp", as::onOff, switchWord},
    {"zrtp", "zrtp", as::onOff, switchWord},
    {"pcmu", "pcmu", as::onOff, switchWord},
    {"pcma", "pcma", as::onOff, switchWord},
    {"g722", "g722", as::onOff, switchWord},
    {"g723", "g723", as::onOff, switchWord},
    {"g726", "g726", as::onOff, switchWord},
    {"g729", "g729", as::onOff, switchWord},
    {"opus", "opus", as::onOff, switchWord},
    {"vp8", "vp8", as::onOff, switchWord},
    {"h263", "h263", as::onOff, switchWord},
    {"h264", "h264", as::onOff, switchWord},
    {"autolift", "autolift", as::onOff, switchWord},
    {"callcentermode", "iscallcenterbased", as::onOff, switchWord},
    {"rfa", "restrictfeatureaccess", as::onOff, switchWord},
    {"acdvm", "voicemail", as::onOff, switchWord},
    {"isfeedback", "isfeedback", as::onOff, switchWord},
    {"flexibletime", "flexibletimings", as::onOff, switchWord},
    {"acdcallback", "acdcallback", as::onOff, switchWord},
    {"misscallredial", "misscallredial", as::onOff, switchWord},
    {"calltrace", "calltrace", as::onOff, switchWord},
    {"webapi", "webapi", as::onOff, switchWord},
    {"noansweroverflowtoboss", "noansweroverflowtoboss", as::onOff, switchWord},
    {"overflowtoboss", "overflowtoboss", as::onOff, switchWord},
    {"extensionacd", "isextensionbasedacd", as::onOff, switchWord},
    {"dnibasedrouting", "dnibasedrouting", as::onOff, switchWord},
    {"cbr", "isclibaserouting", as::onOff, switchWord},
    {"handleisdncause", "handleisdncause", as::onOff, switchWord},
    {"allowoverrideholdparty", "calleroverridetoholdparty", as::onOff, switchWord},
    {"allowvideocall", "enablevideocall", as::onOff, switchWord},
    {"radiusserver", "column12", as::onOff, switchWord},
};

// These look a range up as one number.
constexpr Option singleNumberOptions[] = {
    {"diallib", "data"},
    {"dropcode", "data"},
    {"camponmusic", "campon_holdmusic", notApplicable},
    {"denypasswordprompt", "denypwdprompt", as::onOff},
    {"ringready", "ringready", as::onOff},
    {"tpi", "tpi", as::onOff},
    {"setcamponmode", "iscampon_mode", asCampOnMode, campOnMode},
};

std::string inSeconds(std::string_view typed) {
    return fmt::format("{}{}", typed, isReset(typed) ? "" : " sec");
}

std::string radiusState(std::string_view typed) {
    return isOn(typed) ? "on" : "Off";
}

// Where the reply does not show the value as it was typed.
struct Echo {
    std::string_view word;
    std::string (*shown)(std::string_view typed);
};

constexpr Echo echoes[] = {
    {"parktime", inSeconds},
    {"busytime", inSeconds},
    {"calltransfertovm", mailboxTimeDigit},
    {"radiusserver", radiusState},
};

constexpr char failureLog[] = "Exception at updateExtension() Error:";

std::string ifNumberExists(Update& update, const std::string& number, const std::function<std::string()>& work) {
    return attempt({.log = failureLog, .reply = "\n"},
                   [&] { return extensions.has(update.db, number) ? work() : noSuchExtensionMisspelt(number); });
}

std::string setColumn(Update& update, const std::string& number, const Option& option) {
    const std::string value = option.valueIn(update.words);
    if (!option.store(update.db, extensions, number, value)) {
        return noRowChanged;
    }
    const Echo* echo = findWord(echoes, option.word);
    return optionUpdated(update.option(), echo ? echo->shown(value) : value);
}

std::string updateExtension(Update& update, const std::string& number, const Option& option) {
    return ifNumberExists(update, number, [&] {
        const Refusal refusal =
            update.lookUpOnce([&] { return option.refusalOnExecution(update.db, option.valueIn(update.words)); });
        return refusal ? *refusal : setColumn(update, number, option);
    });
}

// The options that take a further step.

std::string updateTime(Update& update, const std::string& number) {
    return ifNumberExists(update, number, [&]() -> std::string {
        if (const Refusal refusal = usageUnless(isReset(update.value()), update.words, "'reset'")) {
            return *refusal;
        }
        const auto changed = update.db.execute(
            "UPDATE pbx.extensions SET fromtime = NULL, totime = NULL, timezone = NULL WHERE extension = $1", number);
        return changed > 0 ? fmt::format("{}= {} updated successfully", update.option(), update.value())
                           : "error-at extension update";
    });
}

std::string updateExtensionGroup(Update& update, const std::string& number) {
    static constexpr char unknownGroup[] = "Groupcode does not exist.";
    const auto lookUp = [&]() -> Refusal {
        const std::string refusal = attempt({.log = failureLog, .reply = unknownGroup}, [&] {
            return isReset(update.value()) || tables::extensionGroups.has(update.db, update.value()) ? ""
                                                                                                     : unknownGroup;
        });
        return refusal.empty() ? std::nullopt : Refusal(refusal);
    };
    return ifNumberExists(update, number, [&] {
        const Refusal refusal = update.lookUpOnce(lookUp);
        return refusal ? *refusal : setColumn(update, number, {"extgroupmaster", "extgroup_code", notApplicable});
    });
}

void updateExtensionStatus(Sql& db, std::string_view number, std::string_view status) {
    attempt({.log = "Exception at updateExtensionStatus Error: "}, [&] {
        if (db.execute("UPDATE callcenter.agents SET status = $1 WHERE contact = $2", status, number) > 0) {
            objlog.debug("Status = {} updated successfully at agent for ext = {}", status, number);
        } else {
            objlog.debug("Issue at updating status for agent");
        }
        return "";
    });
}

std::string updateCurrentChannel(Update& update, const std::string& number) {
    return ifNumberExists(update, number, [&] {
        if (const Choice* status = findWord(channelStatuses, update.value())) {
            updateExtensionStatus(update.db, number, status->stored);
        }
        return setColumn(update, number, {"currentchannel", "currentchannel", notApplicable});
    });
}

std::string updateNetType(Update& update, const std::string& number) {
    return updateExtension(update, number, {"nettype", "nettype", notApplicable});
}

std::string updateQuota(Update& update, const std::string& number) {
    return ifNumberExists(update, number, [&]() -> std::string {
        const std::string quota = update.words.rest(4);
        const auto stored = update.db.value(
            "UPDATE pbx.extensions SET vmdiskquota = $1 WHERE extension = $2 RETURNING vmdiskquota", quota, number);
        if (!stored) {
            return noRowChanged;
        }
        if (hasDirectoryFile(number)) {
            if (!updateVmdiskquota(number, *stored)) {
                return noRowChanged;
            }
            update.needsReload = true;
        }
        return optionUpdated(update.option(), quota);
    });
}

std::string updateExtensionApplicationID(Update& update, const std::string& number) {
    if (!isReset(update.value())) {
        return updateExtension(update, number, {"applicationid", "applicationid", restOfLine, notApplicable});
    }
    return attempt({.log = "Exception at updateExtensionApplicationID Error: "}, [&] {
        const bool cleared =
            isAll(number)
                ? update.db.execute("UPDATE pbx.extensions SET applicationid = '' WHERE applicationid <> ''") > 0
                : extensions.set(update.db, number, "applicationid", "");
        return cleared ? fmt::format("extension: {} applicationid reset success", number)
                       : "Issue at extension applicationid update";
    });
}

constexpr UpdateOption optionsWithSteps[] = {
    {"time", updateTime},
    {"extgroupmaster", updateExtensionGroup},
    {"currentchannel", updateCurrentChannel},
    {.word = "nettype", .handler = updateNetType, .reload = Reload::always},
    {"vmquota", updateQuota},
    {"applicationid", updateExtensionApplicationID},
};

UpdatePlan planColumn(const Option* option, Walk walk, const Words& words) {
    return {[option](Update& update, const std::string& number) { return updateExtension(update, number, *option); },
            walk, option->refusalBeforeQueueing(option->valueIn(words))};
}

}  // namespace

std::optional<UpdatePlan> planColumns(const Words& words) {
    if (const Option* option = findWord(options, words[3])) {
        return planColumn(option, Walk::each, words);
    }
    if (const Option* option = findWord(singleNumberOptions, words[3])) {
        return planColumn(option, Walk::once, words);
    }
    return planFrom(optionsWithSteps, words);
}

}  // namespace trelvon
