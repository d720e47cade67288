#include "core/numbers.h"

#include <utility>

#include "core/stopping.h"
#include "platform/text.h"

namespace trelvon {

Numbers::Numbers(std::string_view operand, RangeRules rules)
    : operand_(operand), rules_(rules), pieces_(split(operand, '-')) {
    if (pieces_.empty()) {
        pieces_.emplace_back();
    }
    if (isRange()) {
        first_ = parseLong(pieces_[0]);
        last_ = parseLong(pieces_[1]);
    }
}

bool Numbers::hasSmallBounds() const {
    return first_ && last_ && std::in_range<std::int32_t>(*first_) && std::in_range<std::int32_t>(*last_);
}

// A bound cannot hold a dash, so it is never negative and the difference cannot overflow.
bool Numbers::isTooWide() const {
    return first_ && last_ && std::cmp_greater(*last_ - *first_, rules_.widest);
}

bool Numbers::hasBadBound() const {
    return isMalformed() || (isRange() && !rules_.largeBounds && !hasSmallBounds());
}

std::optional<std::string> Numbers::refusal(std::string_view badBoundReply) const {
    if (isTooWide()) {
        return std::string(rangeTooWideReply);
    }
    return hasBadBound() ? std::optional<std::string>(badBoundReply) : std::nullopt;
}

std::vector<std::string> Numbers::list() const {
    if (!isRange()) {
        return {operand_};
    }
    if (hasBadBound()) {
        throw std::invalid_argument("For input string: \"" + operand_ + '"');
    }
    if (isTooWide()) {
        throw RangeTooWide();
    }
    std::vector<std::string> numbers;
    for (std::int64_t offset = 0; offset <= *last_ - *first_; ++offset) {
        numbers.push_back(std::to_string(*first_ + offset));
    }
    return numbers;
}

std::string Numbers::each(const std::function<std::string(const std::string&)>& worker) const {
    std::string replies;
    for (const std::string& number : list()) {
        if (leaveTheRest()) {
            break;
        }
        replies += worker(number);
    }
    return replies;
}

}  // namespace trelvon
