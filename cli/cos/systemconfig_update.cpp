#include <iostream>

#include "core/kit.h"
#include "cos/calendar.h"
#include "cos/modules.h"
#include "cos/systemconfig.h"

namespace trelvon {
namespace {

constexpr KeyedTable settingsRows{"pbx.m_systemconfigs", "id"};

constexpr char shortUsage[] =
    "error-systemconfig command use: systemconfig update misscall isdial 'on/off'\n"
    "or systemconfig update misscall redialinterval 'redial-interval'\n"
    "or systemconfig update misscall redialcount 'redial-count'\n"
    "or systemconfig update misscall starttime 'time'\n"
    "or systemconfig update misscall endtime 'time'\n"
    "or systemconfig update misscall dialdefaultnum 'default-number'\n"
    "or systemconfig update misscall noofolddaydial 'value'\n"
    "or systemconfig update misscall dialfirstcaller 'on/off'\n"
    "or systemconfig update misscall misscalldialprefix 'value/reset'\n"
    "or systemconfig update misscall misscalldialmaxdigit 'value'\n"
    "or systemconfig update callback noofolddaycallback 'enter-days'\n"
    "or systemconfig update callback maxtry 'maxtry-value'\n"
    "or systemconfig update ringbackmusic (value/india/us)/reset'\n"
    "or systemconfig update transferringbackmusic '(value/india/us)/reset'\n"
    "or systemconfig update qlvvoicemail 'value/reset'\n"
    "or systemconfig update qlvlogger 'value/reset'\n"
    "or systemconfig update qlvauthuser 'value/reset'\n"
    "or systemconfig update allowrtpstream 'on/off'\n"
    "or systemconfig update voicemessageremaindertime 'value'\n"
    "or systemconfig update cms cmsnorepeat'on/off'\n"
    "or systemconfig update cms cmsownext'on/off'\n"
    "or systemconfig update cms cmsmaxdigit'value' [0-9]\n"
    "or systemconfig update cms duplicatecms'on/off'\n"
    "or systemconfig update autoredialinterval 'value'\n"
    "or systemconfig update voicemessageremainderconnectto 'value/reset'\n";

constexpr char optionUsage[] =
    "error-systemconfig command use: systemconfig update misscall isdial 'on/off'\n"
    "error-systemconfig command use: systemconfig update misscall misscalldialmaxdigit 'value''\n"
    "error-systemconfig command use: systemconfig update misscall misscalldialprefix 'value/reset'\n"
    "or systemconfig update misscall redialinterval 'redial-interval'\n"
    "or systemconfig update misscall redialcount 'redial-count'\n"
    "or systemconfig update misscall starttime 'time'\n"
    "or systemconfig update misscall endtime 'time'\n"
    "or systemconfig update misscall dialdefaultnum 'default-number'\n"
    "or systemconfig update misscall noofolddaydial 'value'\n"
    "or systemconfig update misscall dialfirstcaller 'on/off'\n"
    "or systemconfig update callback noofolddaycallback 'enter-days'\n"
    "or systemconfig update callback maxtry 'maxtry-value'\n"
    "or systemconfig update ringbackmusic (value/india/us)/reset'\n"
    "or systemconfig update transferringbackmusic  '(value/india/us)/reset'\n"
    "or systemconfig update qlvvoicemail 'value/reset'\n"
    "or systemconfig update qlvlogger 'value/reset'\n"
    "or systemconfig update qlvauthuser 'value/reset'\n"
    "or systemconfig update allowrtpstream 'on/off'\n"
    "or systemconfig update voicemessageremaindertime 'value'\n"
    "or systemconfig update cms cmsnorepeat'on/off'\n"
    "or systemconfig update cms cmsownext'on/off'\n"
    "or systemconfig update cms cmsmaxdigit'value'\n"
    "or systemconfig update cms duplicatecms'on/off'\n"
    "or systemconfig update autoredialinterval 'value'\n"
    "or systemconfig update voicemessageremainderconnectto 'value/reset'\n";

// How a family of settings answers. In a reply, {0} is the option's word as typed and {1} the value.
struct Replies {
    std::string_view workerName;
    std::string_view updated;
    std::string_view notUpdated = "Fail to update: {0}\n";
    std::string_view noRow = "systemcofig does not exists\n";
};

constexpr Replies misscall{"systemconfigMisscallUpdate", "{0}: {1} updated successfully at systemconfig\n",
                           "Error at systemconfig update\n"};
constexpr Replies callback{
    .workerName = "systemconfigCallbackUpdate", .updated = "{0}: {1} updated successfully\n", .noRow = "\n"};
constexpr Replies ringBack{"systemconfigUpdate", "{0}: {1} updated successfully\n"};
constexpr Replies rtpStream{"systemconfigMainUpdate", "systemconfig {0}: {1} updated\n"};

SqlValue asRingTone(std::string_view typed) {
    const RingTone* tone = findWord(ringTones, typed);
    return tone ? tone->variable : typed;
}

SqlValue asTimeToday(std::string_view typed) {
    return fmt::format("{} {}", dateText(localNow()), typed);
}

constexpr Check misscallSwitch{isOnOrOff, "error-systemconfig update misscall {option} 'on/off'", Check::onExecution};
constexpr Check cmsSwitch{isOnOrOff, "error-systemconfig update cms {option} 'on/off'", Check::onExecution};
constexpr Check rtpSwitch{isOnOrOff, " systemconfig update allowrtpstream 'on/off'\n", Check::onExecution};
constexpr Check numeric{isNumeric, "error-value of {option} should be numeric", Check::onExecution};

struct Setting {
    std::string_view section;  // empty: the option's word follows the verb
    Option option;
    const Replies& replies = misscall;
};

constexpr Setting settings[] = {
    {"misscall", {"isdial", "ismisscalldial", as::onOff, misscallSwitch}},
    {"misscall", {"redialinterval", "misscallredialinterval"}},
    {"misscall", {"redialcount", "misscallredialcount"}},
    {"misscall", {"starttime", "misscalldialstarttime", asTimeToday}},
    {"misscall", {"endtime", "misscalldialendtime", asTimeToday}},
    {"misscall", {"dialdefaultnum", "misscalldialdefaultnumber"}},
    {"misscall", {"noofolddaydial", "noofoldday_misscalldial"}},
    {"misscall", {"misscalldialprefix", "misscalldialprefix", resetsTo("")}},
    {"misscall", {"misscalldialmaxdigit", "misscalldialmaxdigit"}},
    {"misscall", {"dialfirstcaller", "ismisscalldialfirstcaller", as::onOff, misscallSwitch}},
    {"cms", {"cmsnorepeat", "cmsnorepeat", as::onOff, cmsSwitch}},
    {"cms", {"cmsownext", "cmsownext", as::onOff, cmsSwitch}},
    {"cms", {"duplicatecms", "isduplicatecms", as::onOff, cmsSwitch}},
    {"cms", {"cmsmaxdigit", "cmsmaxdigit", as::integer}},
    {"callback", {"noofolddaycallback", "noofoldday_callback", numeric}, callback},
    {"callback", {"maxtry", "maxtry_callback", numeric}, callback},
    {"", {"ringbackmusic", "rbtfile", asRingTone, resetsTo("")}, ringBack},
    {"", {"transferringbackmusic", "transferringbackmusic", asRingTone, resetsTo("")}, ringBack},
    {"", {"voicemessageremaindertime", "voicemessage_remaindertime"}},
    {"", {"autoredialinterval", "autorepeatdialinterval"}},
    {"", {"voicemessageremainderconnectto", "remaindercallconnectto", resetsTo("")}},
    {"", {"qlvvoicemail", "qlv_vmmwicode", resetsTo("")}, ringBack},
    {"", {"qlvlogger", "qlv_loggercode", resetsTo("")}, ringBack},
    {"", {"qlvauthuser", "qlv_authuser", resetsTo("")}, ringBack},
    {"", {"allowrtpstream", "alllowrtpstream", as::onOff, rtpSwitch}, rtpStream},
};

const Setting* findSetting(const Words& words) {
    for (const Setting& setting : settings) {
        if (setting.section.empty() ? words.is(2, setting.option.word)
                                    : words.is(2, setting.section) && words.is(3, setting.option.word)) {
            return &setting;
        }
    }
    return nullptr;
}

bool store(Sql& db, const Option& option, std::string_view value) {
    if (!isOneOf(option.word, {"starttime", "endtime"})) {
        return option.store(db, settingsRows, settingsRowId, value);
    }
    const auto statement = SqlText::compose(
        "UPDATE pbx.m_systemconfigs SET {} = to_timestamp($1, 'yyyy-mm-dd hh24:mi:ss') WHERE id = $2", {option.column});
    return db.execute(statement, option.stored(value), settingsRowId) > 0;
}

std::string_view shownValue(const Setting& setting, std::string_view value) {
    if (&setting.replies != &ringBack) {
        return value;
    }
    const RingTone* tone = ringToneStoredAs(setting.option.stored(value).text().value());
    return tone ? tone->word : value;
}

std::string updateSetting(Sql& db, const Setting& setting, std::string_view typedWord, std::string_view value) {
    if (!settingsRows.has(db, settingsRowId)) {
        return std::string(setting.replies.noRow);
    }
    if (setting.option.word == "cmsmaxdigit" && (toInt(value) < 0 || toInt(value) > 9)) {
        std::cout << "Invalid input. Please enter a value between 0 and 9 for cmsmaxdigit." << std::endl;
        return "\n";
    }
    const auto reply = store(db, setting.option, value) ? setting.replies.updated : setting.replies.notUpdated;
    return fmt::format(fmt::runtime(reply), typedWord, shownValue(setting, value));
}

std::string checkAndUpdate(Sql& db, const Setting& setting, const Words& words) {
    const std::size_t optionAt = setting.section.empty() ? 2 : 3;
    const std::string& value = words[optionAt + 1];
    if (const auto refusal = setting.option.refusalOnExecution(db, value)) {
        return *refusal;
    }
    return attempt({.log = fmt::format("Exception at {} Error: ", setting.replies.workerName), .reply = "\n"}, [&] {
        return updateSetting(db, setting, words[optionAt], setting.section == "cms" ? trim(value) : value);
    });
}

}  // namespace

std::string SystemConfig::update(const Words& words) {
    if (words.size() < 4) {
        return shortUsage;
    }
    return change({.log = "Exception at update Error: "}, [&](Sql& db) {
        const Setting* setting = findSetting(words);
        return setting ? checkAndUpdate(db, *setting, words) : optionUsage;
    });
}

}  // namespace trelvon
