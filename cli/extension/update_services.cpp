#include <algorithm>

#include "core/kit.h"
#include "core/lost_commits.h"
#include "extension/kinds.h"
#include "extension/qlv_operation.h"
#include "extension/services.h"
#include "extension/update_setter.h"

// Dial classes, services and call forwarding, here and, with the word `rsu`, on a remote user's unit.
namespace trelvon {
namespace {

enum class Operand { dialClass, onOff, onlyOn, anyTarget, numericTarget };

struct ServiceOption {
    std::string_view word;
    Operand operand;
    // What the refusal of a target that is no number calls the service.
    std::string_view label;

    bool takesTarget() const { return operand == Operand::anyTarget || operand == Operand::numericTarget; }
};

constexpr ServiceOption options[] = {
    {"dial", Operand::dialClass},
    {"dnd", Operand::onOff},
    {"vm", Operand::onOff},
    {"unma", Operand::onOff},
    {"caf", Operand::onlyOn},
    {"cfna", Operand::anyTarget},
    {"cfa", Operand::anyTarget},
    {"cfb", Operand::anyTarget},
    {"ecfna", Operand::numericTarget, "call external forwad on no-answer"},
    {"ecfb", Operand::numericTarget, "call external forwad on busy"},
    {"ecfa", Operand::numericTarget, "call external forwad all"},
    {"icfna", Operand::numericTarget, "call internal forwad on no-answer"},
    {"icfb", Operand::numericTarget, "call internal forwad on busy"},
    {"icfa", Operand::numericTarget, "call internal forwad all"},
    {"fm", Operand::numericTarget, "follow me"},
};

Refusal checkDialClass(const Words& words) {
    const std::string usage = usageHead(words) + " 'std/local/intercom/isd' 'on/off'";
    if (words.size() < 6) {
        return usage;
    }
    if (!words.isOneOf(4, {"std", "isd", "local", "intercom"})) {
        return fmt::format("{} :{}", words[4], usage);
    }
    if (!isOnOrOff(words[5])) {
        return fmt::format("{} :{} {}' on/off'", words[5], usageHead(words), words[4]);
    }
    return std::nullopt;
}

Refusal check(const ServiceOption& option, const Words& words) {
    if (option.operand == Operand::dialClass) {
        return checkDialClass(words);
    }
    if (option.operand == Operand::onOff) {
        return checkOnOffWord(words);
    }
    if (option.operand == Operand::onlyOn && !isOn(words[4])) {
        return usageHead(words) + " 'on'";
    }
    if (option.operand == Operand::numericTarget && !isReset(words[4]) && !isNumeric(words[4])) {
        return fmt::format("error-{} number should be numric", option.label);
    }
    return std::nullopt;
}

// Empty for a number that is no remote user, or whose unit is not known.
std::string unitAddress(Sql& db, std::string_view number) {
    const std::string address = attempt({.log = "Exception at isRemoteuser Error: "},
                                        [&] { return remoteUsers.get(db, number, "remoteuserip").value_or(""); });
    return address == "N/A" ? "" : address;
}

// Empty when there is no such template.
std::string fetchQlvCommand(Sql& db, const Words& words, std::string_view subcommand) {
    return attempt({.log = "Exception at fetchQlvCommand Error: "}, [&] {
        constexpr SqlText statement =
            "SELECT rsucommand FROM pbx.m_rsucommands WHERE subcommand = $1 AND basecommand = $2 AND crudoption = $3";
        return db.value(statement, trim(subcommand), words[0], words[1]).value_or("");
    });
}

// The words that follow the option word in the key of its template.
std::string keyEnding(const ServiceOption& option, const Words& words) {
    if (option.operand == Operand::dialClass) {
        return words[4] + words[5];
    }
    if (option.operand == Operand::onOff) {
        return words[4];
    }
    return isReset(words[4]) ? "reset" : "";
}

// The command is typed into the unit's shell, so nothing but a dialable number may go into it.
bool fillIn(std::string& command, std::string_view placeholder, std::string_view value) {
    if (contains(command, placeholder) && !consistsOf(value, "0123456789+*#")) {
        return false;
    }
    command = replaceAll(command, placeholder, value);
    return true;
}

// What the unit printed, which is empty when there is none to tell; `told` says whether the command went to one.
// Nothing when a value is not fit to be sent.
std::optional<std::string> forwardToUnit(Update& update, Sql& db, std::string_view number, const ServiceOption& option,
                                         bool& told) {
    const std::string address = unitAddress(db, number);
    if (address.empty()) {
        objlog.debug("ext: {} does not exists as remoteuser", number);
        return "";
    }
    const std::string ending = keyEnding(option, update.words);
    std::string command = fetchQlvCommand(db, update.words, update.option() + ending);
    if (command.empty()) {
        return "";
    }
    if (!fillIn(command, "#ext-number", number) || (ending.empty() && !fillIn(command, "#number", update.value()))) {
        return std::nullopt;
    }
    told = true;
    return QLVOperation{address, "", "", command}.qlvCmdExecutor();
}

// The number's service codes with their targets, as one text; nothing when the number is gone.
std::optional<std::string> serviceCodesOf(Sql& db, std::string_view number) {
    if (!tables::extensions.has(db, number)) {
        return std::nullopt;
    }
    const std::vector<std::string> codes = db.column(
        "SELECT service_code || ':' || coalesce(data, '') FROM pbx.extensions_services WHERE extension = $1"
        " ORDER BY 1",
        number);
    return join(codes, ",");
}

std::string switchService(Update& update, const std::string& number, const ServiceOption& option) {
    const Words& words = update.words;
    const std::size_t serviceWord = option.operand == Operand::dialClass ? 4 : 3;
    const std::string& service = words[serviceWord];
    const std::string& value = words[serviceWord + 1];
    const bool isForUnit = std::ranges::find(words, "rsu") != words.end();
    bool unitTold = false;
    const std::optional<std::string> unitOutput =
        isForUnit ? forwardToUnit(update, update.db, number, option, unitTold) : "";
    const std::string failed = serviceFailedReply(number, service, value);
    if (!unitOutput) {
        return failed;
    }
    std::optional<std::string> found;
    try {
        found = unitTold ? serviceCodesOf(update.db, number) : std::nullopt;
    } catch (const std::exception&) {
        // The change below meets the same failure, and answers it.
    }
    const std::string reply = updateServices(update.db, number, service, value, *unitOutput);
    if (!unitTold || reply != failed || !update.db.isLost()) {
        return reply;
    }
    // The unit has the change already. What the lost connection took, landed or not, is made again on a new one,
    // unless another command has changed the number's services meanwhile.
    objlog.error("The services of {} lost their connection after the unit's change; they are changed again", number);
    std::string again;
    const auto changeAgain = [&](Sql& db) {
        const std::optional<std::string> now = serviceCodesOf(db, number);
        // Codes that are not as this command found them are as it left them only if the change, made again, leaves
        // them as they are; the trial is taken back otherwise.
        std::optional<Transaction> trial;
        std::optional<std::string> output = unitOutput;
        if (now != found) {
            trial.emplace(db);
        } else {
            // The change did not land, and another command may have told the unit otherwise since: the whole change
            // is made again, the unit's part first.
            bool toldAgain = false;
            output = forwardToUnit(update, db, number, option, toldAgain);
            if (!output) {
                return false;
            }
        }
        again = updateServices(db, number, service, value, *output);
        return again != failed && (!trial || serviceCodesOf(db, number) == now);
    };
    // The unit may take longer than the server lets a transaction idle.
    return underLockAgain(LockOf::number, number, changeAgain, MadeAgain::outsideTransaction) == true ? again : reply;
}

}  // namespace

std::optional<UpdatePlan> planServices(const Words& words) {
    const ServiceOption* option = findWord(options, words[3]);
    if (!option) {
        return std::nullopt;
    }
    return UpdatePlan{[=](Update& update, const std::string& number) { return switchService(update, number, *option); },
                      option->takesTarget() ? Walk::each : Walk::eachFirstPart, check(*option, words)};
}

}  // namespace trelvon
