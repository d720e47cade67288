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

// The words that follow the option word in the key of its template, for the service and the value given to it.
std::string keyEnding(const ServiceOption& option, std::string_view service, std::string_view value) {
    if (option.operand == Operand::dialClass) {
        return fmt::format("{}{}", service, value);
    }
    if (option.operand == Operand::onOff) {
        return std::string(value);
    }
    return isReset(value) ? "reset" : "";
}

// The command is typed into the unit's shell, so nothing but a dialable number may go into it.
bool fillIn(std::string& command, std::string_view placeholder, std::string_view value) {
    if (contains(command, placeholder) && !consistsOf(value, "0123456789+*#")) {
        return false;
    }
    command = replaceAll(command, placeholder, value);
    return true;
}

// The service and the value that the command gives it: `std on` of `dial std on`, `dnd on`, `cfa 2001`.
struct Setting {
    std::string service;
    std::string value;
};

// What the unit printed for the setting, which is empty when there is none to tell; `told` says whether the command
// went to one. Nothing when a value is not fit to be sent.
std::optional<std::string> forwardToUnit(Update& update, Sql& db, std::string_view number, const ServiceOption& option,
                                         const Setting& setting, bool& told) {
    const std::string address = unitAddress(db, number);
    if (address.empty()) {
        objlog.debug("ext: {} does not exists as remoteuser", number);
        return "";
    }
    const std::string ending = keyEnding(option, setting.service, setting.value);
    std::string command = fetchQlvCommand(db, update.words, update.option() + ending);
    if (command.empty()) {
        return "";
    }
    if (!fillIn(command, "#ext-number", number) || (ending.empty() && !fillIn(command, "#number", setting.value))) {
        return std::nullopt;
    }
    told = true;
    return QLVOperation{address, "", "", command}.qlvCmdExecutor();
}

// Tells the unit the value that the service holds in the main database, unless it is the one that it was told.
void tellUnitWhatStands(Update& update, Sql& db, std::string_view number, const ServiceOption& option,
                        const Setting& told) {
    const std::optional<std::string> standing = standingValue(db, number, told.service);
    if (!standing || equalsIgnoreCase(*standing, told.value)) {
        return;
    }
    objlog.error("The unit of {} is told {} {}, as the main database holds it", number, told.service, *standing);
    bool toldAgain = false;
    if (!forwardToUnit(update, db, number, option, {.service = told.service, .value = *standing}, toldAgain)) {
        objlog.error("The unit of {} keeps {} {}: the value is not fit to be sent", number, told.service, told.value);
    }
}

// After the unit has the change, the services' commit follows; a commit lost with its connection is finished under
// the number's lock taken again, as the server says it ended. Landed, the change stands. Not landed, it is made again
// whole, the unit's part first, as another command may have told the unit otherwise meanwhile; unless another command
// has set this service since, whose value then stays, and this one answers its failure. Whatever the main database
// then holds of the service, also after a change that the server refused, is what the unit is told last.
std::string commitServices(Update& update, const std::string& number, const ServiceOption& option,
                           const Setting& setting, std::string_view unitOutput) {
    const std::string failed = serviceFailedReply(number, setting.service, setting.value);
    std::string reply = failed;
    try {
        const std::optional<std::string> found = serviceCodes(update.db, number, setting.service);
        Transaction transaction(update.db);
        reply = updateServices(update.db, number, setting.service, setting.value, unitOutput);
        if (reply != failed || update.db.isLost()) {
            const auto finish = [&](Sql& again, Outcome outcome) {
                const std::optional<std::string> now = serviceCodes(again, number, setting.service);
                if (outcome == Outcome::aborted && now && now == found) {
                    bool toldAgain = false;
                    const std::optional<std::string> output =
                        forwardToUnit(update, again, number, option, setting, toldAgain);
                    reply = output ? updateServices(again, number, setting.service, setting.value, *output) : failed;
                    if (reply != failed) {
                        return true;
                    }
                }
                if (now) {
                    tellUnitWhatStands(update, again, number, option, setting);
                }
                return outcome == Outcome::committed;
            };
            // The unit may take longer than the server lets a transaction idle.
            commitOrMakeAgain(transaction, update.db, number, finish, MadeAgain::outsideTransaction);
            return reply;
        }
    } catch (const std::exception& error) {
        objlog.error("Exception at updateServices Error: {} (extension {})", error.what(), number);
        // Lost, what could be told has been.
        if (update.db.isLost()) {
            return failed;
        }
    }
    // Refused on a working connection, nothing of the change is in the main database.
    attempt({.log = "Exception at updateServices Error: "}, [&] {
        tellUnitWhatStands(update, update.db, number, option, setting);
        return "";
    });
    return failed;
}

std::string switchService(Update& update, const std::string& number, const ServiceOption& option) {
    const Words& words = update.words;
    const std::size_t serviceWord = option.operand == Operand::dialClass ? 4 : 3;
    const Setting setting{.service = words[serviceWord], .value = words[serviceWord + 1]};
    const bool isForUnit = std::ranges::find(words, "rsu") != words.end();
    bool unitTold = false;
    const std::optional<std::string> unitOutput =
        isForUnit ? forwardToUnit(update, update.db, number, option, setting, unitTold) : "";
    if (!unitOutput) {
        return serviceFailedReply(number, setting.service, setting.value);
    }
    if (!unitTold) {
        return updateServices(update.db, number, setting.service, setting.value, *unitOutput);
    }
    return commitServices(update, number, option, setting, *unitOutput);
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
