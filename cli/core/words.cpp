#include "core/words.h"

#include <fmt/core.h>

#include <stdexcept>

#include "core/checks.h"
#include "platform/text.h"

namespace trelvon {

Words::Words(std::string_view line, std::vector<std::string> words, bool splitAtQuotes)
    : line_(line), words_(std::move(words)), splitAtQuotes_(splitAtQuotes) {}

Words Words::splitAtBlanks(std::string_view line) {
    return {line, split(line, ' '), false};
}

Words Words::splitAtQuotes(std::string_view line) {
    const std::string oneQuoteBetweenOperands = replaceAll(replaceAll(line, "\" \"", "\""), "\"\"", "\"");
    return {line, splitKeepingEmpty(oneQuoteBetweenOperands, '"'), true};
}

const std::string& Words::operator[](std::size_t index) const {
    if (index >= size()) {
        throw std::out_of_range(fmt::format("the command has no word {}", index));
    }
    return words_[index];
}

std::string_view Words::orEmpty(std::size_t index) const {
    return index < size() ? std::string_view(words_[index]) : "";
}

bool Words::is(std::size_t index, std::string_view word) const {
    return isOneOf(index, {word});
}

bool Words::isOneOf(std::size_t index, std::initializer_list<std::string_view> choices) const {
    return index < size() && trelvon::isOneOf(words_[index], choices);
}

std::string Words::restAsTyped(std::size_t first) const {
    return first < size() ? join(std::span(words_).subspan(first), " ") : "";
}

std::string Words::restWithBlank(std::size_t first) const {
    return first < size() ? restAsTyped(first) + ' ' : "";
}

std::string Words::rest(std::size_t first) const {
    return trim(restAsTyped(first));
}

}  // namespace trelvon
