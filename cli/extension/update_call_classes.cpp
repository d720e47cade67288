#include "core/kit.h"
#include "extension/update_setter.h"

// The classes of service for day and night, and the switches for how a number's calls are carried.
namespace trelvon {
namespace {

constexpr SetterTexts switchTexts{
    .done = "update {0} {2} -> {1}\n", .failed = "failed :{0} {2} {1}", .unchanged = "No update {0} {2} -> {1}\n"};

constexpr Setter switches[] = {
    {{"rec", "record", as::onOff}, switchTexts, Walk::eachFirstPart},
    {{"bypassmedia", "videocall", as::onOff}, switchTexts, Walk::eachFirstPart},
    {{"sgwuser", "sgwuser", as::onOff}, switchTexts},
};

struct ClassOption {
    std::string_view word;
    std::string_view wordInUsage;
    SqlText dayColumn;
    SqlText nightColumn;
    Walk walk = Walk::each;
};

constexpr ClassOption classes[] = {
    {"inboundcos", "inboundcos", "dayinboundcos", "nightinboundcos"},
    {"outboundcos", "outboundscos", "dayoutboundcos", "nightoutboundcos"},
};

std::string updateExtCos(Update& update, const std::string& number, const ClassOption& option) {
    const std::string& mode = update.words[4];
    const std::string& name = update.words[5];
    std::string unchanged = fmt::format("No Update extension:{} {} with {}:{}\n", number, mode, option.word, name);
    return attempt({.log = fmt::format("error updateExtCos for {} message:", number), .reply = unchanged}, [&] {
        const SqlText column = equalsIgnoreCase(mode, "day") ? option.dayColumn : option.nightColumn;
        if (!isOneOf(mode, {"day", "night"}) ||
            !tables::extensions.set(update.db, number, column, emptyOnReset(name))) {
            return unchanged;
        }
        return fmt::format("Update extension:{} mod:{} with {}:{}\n", number, mode, option.word, name);
    });
}

}  // namespace

std::optional<UpdatePlan> planCallClasses(const Words& words) {
    if (auto plan = planFrom(switches, words, runSetter)) {
        plan->refusal = checkOnOffWord(words);
        return plan;
    }
    if (const ClassOption* option = findWord(classes, words[3]); option && words.size() < 6) {
        return UpdatePlan{
            .refusal = fmt::format("error extension command use: extension update {} '{}' 'day/night' 'cos-name/reset'",
                                   words[2], option->wordInUsage)};
    }
    return planFrom(classes, words, updateExtCos);
}

}  // namespace trelvon
