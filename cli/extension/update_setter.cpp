#include "extension/update_setter.h"

#include "core/kit.h"

namespace trelvon {

std::string runSetter(Update& update, const std::string& number, const Setter& setter) {
    const auto filledIn = [&](std::string_view reply) {
        return fmt::format(fmt::runtime(reply), number, update.value(), update.option());
    };
    const SetterTexts& texts = setter.texts;
    // A value that does not convert is as bad for every other number, so it ends the command.
    const SqlValue stored = setter.stored(update.value());
    return attemptLogging(texts.log, filledIn(texts.failed), [&] {
        if (setter.table.set(update.db, number, setter.column, stored)) {
            return filledIn(texts.done);
        }
        return filledIn(texts.unchanged.empty() ? texts.failed : texts.unchanged);
    });
}

std::string attemptLogging(std::string_view log, std::string_view reply, const std::function<std::string()>& work) {
    try {
        return work();
    } catch (const std::exception& error) {
        objlog.error("{}", fmt::format(fmt::runtime(log), kindAndMessage(error), error.what()));
        return std::string(reply);
    }
}

std::string usageHead(const Words& words) {
    return fmt::format("error-extension command use: extension update {} {}", words[2], words[3]);
}

Refusal checkOnOffWord(const Words& words) {
    if (isOnOrOff(words[4])) {
        return std::nullopt;
    }
    return fmt::format("{} :{} 'on/off'", words[4], usageHead(words));
}

}  // namespace trelvon
