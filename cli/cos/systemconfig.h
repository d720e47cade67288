#pragma once

#include "platform/text.h"

namespace trelvon {

inline constexpr int settingsRowId = 1;

// A country whose ring tone the switch knows by a variable.
struct RingTone {
    std::string_view word;
    std::string_view variable;
};

inline constexpr RingTone ringTones[] = {{"India", "${uk-ring}"}, {"Us", "${us-ring}"}};

// Null for any other text, such as a sound file.
const RingTone* ringToneStoredAs(std::string_view stored);

}  // namespace trelvon
