#include "extension/update.h"

#include "core/kit.h"
#include "core/switch_console.h"
#include "extension/kinds.h"
#include "extension/modules.h"

namespace trelvon {
namespace {

// No line belongs to two of them, so their order does not matter.
constexpr std::optional<UpdatePlan> (*families[])(const Words&) = {
    planAgentLogin,    planCallClasses,  planColumns,  planDirectoryFile, planEquipment,
    planHandsets,      planHours,        planIms,      planIncoming,      planModes,
    planNames,         planOrganisation, planPaging,   planPasswords,     planQueues,
    planRankedClasses, planRemoteUsers,  planServices, planTargets,
};

Refusal checkLine(const Words& words) {
    if (words.size() < 5 && !words.isOneOf(3, {"erase", "factoryreset"})) {
        return updateUsage();
    }
    // With one good bound the command is accepted, and fails when its numbers are walked.
    const Numbers numbers(words[2]);
    if (numbers.isRange() && !isNumeric(numbers.pieces()[0]) && !isNumeric(numbers.pieces()[1])) {
        return words[2] + " error-extension number range should be numeric";
    }
    return std::nullopt;
}

UpdatePlan planFor(const Words& words) {
    if (words.is(2, "restore")) {
        return planSystemRestore(words);
    }
    if (const Refusal refusal = checkLine(words)) {
        return {.refusal = refusal};
    }
    for (const auto family : families) {
        if (const auto plan = family(words)) {
            return *plan;
        }
    }
    return {.refusal = unknownOptionUsage()};
}

std::vector<std::string> numbersToWalk(const std::string& operand, Walk walk) {
    const Numbers numbers(operand);
    switch (walk) {
        case Walk::each:
            return numbers.list();
        case Walk::eachFirstPart:
            return listWithoutDashes(numbers);
        case Walk::onceFirstPart:
            return numbers.isRange() ? std::vector{numbers.pieces()[0]} : listWithoutDashes(numbers);
        case Walk::once:
        case Walk::system:
            break;
    }
    return {operand};
}

// A number's rows and file change under its lock, so that a command on the same number runs wholly before or after.
std::string changeNumber(Update& update, const UpdatePlan& plan, const std::string& number) {
    if (plan.walk == Walk::system) {
        return plan.handler(update, number);
    }
    const NumberLock lock(update.db, number);
    return plan.handler(update, number);
}

std::string carryOut(Sql& db, const Words& words, const UpdatePlan& plan) {
    Update update(db, words);
    if (plan.lockFirst) {
        plan.lockFirst(update);
    }
    std::string replies;
    for (const std::string& number : numbersToWalk(words[2], plan.walk)) {
        if (leaveTheRest()) {
            break;
        }
        replies += changeNumber(update, plan, number);
    }
    if (update.needsReload || plan.reload == Reload::always) {
        reloadUnlessGateway();
    }
    return replies;
}

}  // namespace

const std::string& Update::domain() {
    if (!domain_ && domain_.emplace(sipDomain()).empty()) {
        objlog.error("{}", noSipDomainReply);
    }
    return *domain_;
}

std::string extension::update(const Words& words) {
    const Failure failure{.log = "Exception at extension at update Error: ",
                          .reply = fmt::format("{} error failed", words.orEmpty(2))};
    return attempt(failure, [&] {
        const UpdatePlan plan = planFor(words);
        return plan.refusal ? *plan.refusal : change(failure, [&](Sql& db) { return carryOut(db, words, plan); });
    });
}

}  // namespace trelvon
