#include "core/kit.h"
#include "core/service_classes.h"
#include "trunks/modules.h"

namespace trelvon {
namespace {

using tables::inboundClasses;

constexpr char usageStart[] =
    "invalid command use inboundcos update 'costype' 'service' 'on/off'\n"
    "or inboundcos update 'costype' rfa 'on/off'\n"
    "or inboundcos update 'costype' acr 'on/off'\n";
constexpr char trapUsage[] =
    "or inboundcos update 'costype' snmptrap '(feature code/multiple feature code"
    " comma seperated(dnd,pr,vm,cb,acr,rfa,rec)/reset'\n";
constexpr char callbackUsage[] =
    "or inboundcos update 'costype' allowcallback 'onbusy/onnoanswer/onnotregistered' 'on/off'";
constexpr char busyUsage[] = "or inboundcos update 'costype' busyIndication 'on/off'\n";
constexpr char usageEnd[] =
    "or inboundcos update 'costype' overrideibedtmf 'on/off'\n"
    "or inboundcos update 'costype' gd 'on/off'\n"
    "or inboundcos update 'costype' trunkinwardcall 'on/off'\n"
    "or inboundcos update 'costype' unma 'on/off'\n"
    "or inboundcos update 'costype' ard 'on/off'\n"
    "or inboundcos update 'costype' allowbossonly 'on/off'\n";

constexpr char trapFeatures[] = "dnd,pr,vm,cb,acr,rfa,rec";

constexpr Option options[] = {
    {"dnd", "dnd", as::onOff},
    {"vm", "vm", as::onOff},
    {"cfa", "cfa", as::onOff},
    {"cfna", "cfna", as::onOff},
    {"cfb", "cfb", as::onOff},
    {"pr", "pr", as::onOff},
    {"fm", "fm", as::onOff},
    {"caf", "caf", as::onOff},
    {"cb", "cb", as::onOff},
    {"rfa", "restrictfeatureaccess", as::onOff},
    {"acr", "acr", as::onOff},
    {"busyIndication", "busyindication", as::onOff},
    {"overrideibedtmf", "overrideibedtmf", as::onOff},
    {"gd", "allowgd", as::onOff},
    {"trunkinwardcall", "allowtrunkinwardcall", as::onOff},
    {"unma", "unma", as::onOff},
    {"ard", "autorepeatdial", as::onOff},
    {"allowbossonly", "allowbossonly", as::onOff},
};

// The word that follows `allowcallback`.
constexpr Option callbackCases[] = {
    {"onbusy", "callback_on_busy", as::onOff},
    {"onnoanswer", "callback_on_noanswer", as::onOff},
    {"onnotregistered", "callback_on_notregistered", as::onOff},
};

constexpr Cell cells[] = {
    {"%18s %5s\t | ", "dnd:", "dnd", shown::trueOrFalse},
    {"%25s %5s\t | ", "cfa:", "cfa", shown::trueOrFalse},
    {"%20s %5s\n", "cfna:", "cfna", shown::trueOrFalse},
    {"%20s %5s\t | ", "cfb:", "cfb", shown::trueOrFalse},
    {"%25s %5s\t | ", "pr:", "pr", shown::trueOrFalse},
    {"%20s %5s\n", "vm:", "vm", shown::trueOrFalse},
    {"%20s %5s\t | ", "fm:", "fm", shown::trueOrFalse},
    {"%25s %5s\t | ", "caf:", "caf", shown::trueOrFalse},
    {"%20s %5s\n", "cb:", "cb", shown::trueOrFalse},
    {"%20s %5s\t | ", "rfa:", "restrictfeatureaccess", shown::trueOrFalse},
    {"%25s %5s\t | ", "acr:", "acr", shown::trueOrFalse},
    {"%20s %5s\n", "ard:", "autorepeatdial", shown::trueOrFalse},
    {"%20s %5s\t |", "Snmp Trap:", "snmptrapenabledon"},
    {"%26s %5s\t |", "busyIndication:", "busyindication", shown::trueOrFalse},
    {"%21s %5s\n", "overrideibedtmf:", "overrideibedtmf", shown::trueOrFalse},
    {"%20s %5s\t |", "gd:", "allowgd", shown::trueOrFalse},
    {"%26s %5s\t |", "trunkinwardcall:", "allowtrunkinwardcall", shown::trueOrFalse},
    {"%21s %5s\n", "unma:", "unma", shown::trueOrFalse},
    {"%6s %4s\t | ", "AllowCallBack Onbusy:", "callback_on_busy", shown::trueOrFalse},
    {"%20s %5s\t |  ", "AllowCallBack OnNoanswer:", "callback_on_noanswer", shown::trueOrFalse},
    {"%6s %5s\n", "AllowCallBack OnNotregistered:", "callback_on_notregistered", shown::trueOrFalse},
    {"%20s %5s\n", "Allowbossonly :", "allowbossonly", shown::trueOrFalse},
};

std::string reportOf(std::string_view code, const Row& row) {
    return fmt::format("{0:*<34} CLASS OF SERVICE :{1} {0:*<44}\n\n  ", "", code) + report(cells, row) +
           fmt::format("\n\n{0:*<50}END{0:*<47}\n", "");
}

std::optional<std::string> updateRefusal(const Words& words) {
    if (words.size() < 5) {
        return fmt::format("{}{}{}\n{}{}", usageStart, trapUsage, callbackUsage, busyUsage, usageEnd);
    }
    if (words.size() == 5 && !isOnOrOff(words[4]) && !words.is(3, "snmptrap")) {
        return fmt::format("{}{}{}{}", usageStart, busyUsage, trapUsage, usageEnd);
    }
    if (words.size() == 6 && !isOnOrOff(words[5])) {
        return callbackUsage;
    }
    return std::nullopt;
}

std::string updateCos(Sql& db, const Words& words) {
    const Option* callbackCase = findWord(callbackCases, words[4]);
    const Option* option = words.is(3, "allowcallback") ? callbackCase : findWord(options, words[3]);
    const std::string& value = words[callbackCase ? 5 : 4];
    if (!option || !option->store(db, inboundClasses, words[2], value)) {
        return cosNotUpdated(words[2], words[3], words[4]);
    }
    return cosUpdated(words[2], words[3], value);
}

}  // namespace

std::string inboundcos::create(const Words& words) {
    if (words.size() < 3) {
        return "invalid command use cos create 'cosnum'";
    }
    return change(createCosFailure(words[2]), [&](Sql& db) { return createCos(db, inboundClasses, words[2]); });
}

std::string inboundcos::read(const Words& words) {
    if (words.size() < 3) {
        return "invalid command use inbouncdcos read 'cosnum/all'";
    }
    if (isAll(words[2])) {
        return show({.log = "Error readallCos message:", .reply = readallCosFailureReply},
                    [](Sql& db) { return readallCos(db, inboundClasses, "No Inbound Class of service exist\n"); });
    }
    return show(readCosFailure(words[2]), [&](Sql& db) {
        return readCos(db, inboundClasses, words[2], [&](const Row& row) { return reportOf(words[2], row); });
    });
}

std::string inboundcos::update(const Words& words) {
    if (const auto refusal = updateRefusal(words)) {
        return *refusal;
    }
    if (words.is(3, "snmptrap")) {
        return change({.log = "Exception at updateInCosSnmpTrap Error: ", .reply = "\n"},
                      [&](Sql& db) { return updateCosSnmpTrap(db, inboundClasses, words[2], words[4], trapFeatures); });
    }
    return change(updateCosFailure(words[2], words[3], words[4]), [&](Sql& db) { return updateCos(db, words); });
}

std::string inboundcos::delete_(const Words& words) {
    if (words.size() < 3) {
        return "invalid command use cos delete 'costype'";
    }
    return change(deleteCosFailure(words[2]), [&](Sql& db) { return deleteCos(db, inboundClasses, words[2]); });
}

}  // namespace trelvon
