#include "core/options.h"

#include <fmt/core.h>

#include "core/checks.h"
#include "core/tables.h"

namespace trelvon {

SqlValue as::text(std::string_view typed) {
    return typed;
}

SqlValue as::integer(std::string_view typed) {
    return toInt(typed);
}

SqlValue as::onOff(std::string_view typed) {
    return isOn(typed);
}

std::string_view emptyOnReset(std::string_view value) {
    return isReset(value) ? "" : value;
}

std::optional<std::string> storedTenant(Sql& db, std::string_view code) {
    return isReset(code) ? "" : tables::tenants.get(db, code, "id");
}

std::string Option::valueIn(const Words& words, std::size_t first) const {
    return restOfLine_ ? words.rest(first) : words[first];
}

std::optional<std::string> Option::refusalBeforeQueueing(std::string_view value) const {
    return failedCheck(Check::beforeQueueing, value);
}

std::optional<std::string> Option::refusalOnExecution(Sql& db, std::string_view value) const {
    if (auto refusal = failedCheck(Check::onExecution, value)) {
        return refusal;
    }
    if (reference_ && !resets(value) && !reference_->table.has(db, value)) {
        return filledIn(reference_->refusal, value);
    }
    return std::nullopt;
}

SqlValue Option::stored(std::string_view value) const {
    return resets(value) ? SqlValue(reset_->stored) : kind_(value);
}

bool Option::store(Sql& db, const KeyedTable& table, const SqlValue& key, std::string_view value) const {
    return table.set(db, key, column, stored(value));
}

bool Option::resets(std::string_view value) const {
    return reset_ && isReset(value);
}

std::optional<std::string> Option::failedCheck(Check::Moment moment, std::string_view value) const {
    if (check_ && check_->moment == moment && !resets(value) && !check_->accepts(value)) {
        return filledIn(check_->refusal, value);
    }
    return std::nullopt;
}

std::string Option::filledIn(std::string_view refusal, std::string_view value) const {
    return fmt::format(fmt::runtime(refusal), fmt::arg("option", word), fmt::arg("value", value));
}

}  // namespace trelvon
