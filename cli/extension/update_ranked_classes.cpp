#include "core/kit.h"
#include "extension/update.h"

// The primary and secondary classes of service.
namespace trelvon {
namespace {

struct RankedClass {
    std::string_view word;
    SqlText dayColumn;
    SqlText nightColumn;
    std::string_view logName;
    Walk walk = Walk::each;
};

constexpr RankedClass classes[] = {
    {"primaryinbound", "primarydayinboundcos", "primarynightinboundcos", "updatePrimaryInbound"},
    {"primaryoutbound", "primarydayoutboundcos", "primarynightoutboundcos", "updatePrimaryOutbound"},
    {"secondaryinbound", "secondarydayinboundcos", "secondarynightinboundcos", "updateSecondaryInbound"},
    {"secondaryoutbound", "secondarydayoutboundcos", "secondarynightoutboundcos", "updateSecondOutbound"},
};

std::string updateRankedClass(Update& update, const std::string& number, const RankedClass& row) {
    const Words& words = update.words;
    const std::string updated =
        fmt::format("Update extension:{} {} with {}:{}\n", number, words[4], row.word, words[5]);
    const Failure failure{.log = fmt::format("error {} for {} message:", row.logName, number),
                          .reply = "No " + updated};
    return attempt(failure, [&] {
        const SqlText column = words.is(4, "day") ? row.dayColumn : row.nightColumn;
        const bool stored = words.isOneOf(4, {"day", "night"}) &&
                            tables::extensions.set(update.db, number, column, emptyOnReset(words[5]));
        return stored ? updated : failure.reply;
    });
}

}  // namespace

std::optional<UpdatePlan> planRankedClasses(const Words& words) {
    auto plan = planFrom(classes, words, updateRankedClass);
    if (plan && words.size() < 6) {
        plan->refusal = fmt::format("error extension command use: extension update {} '{}' 'day/night' 'value/reset'",
                                    words[2], toLower(words[3]));
    }
    return plan;
}

}  // namespace trelvon
