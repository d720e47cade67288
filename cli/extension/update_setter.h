#pragma once

#include "core/tables.h"
#include "extension/update.h"

// What the options with replies of their own have in common.
namespace trelvon {

// In the replies {0} is the number, {1} word 4 and {2} word 3.
// In the log line {0} is the failure's kind and message, and {1} the message alone.
struct SetterTexts {
    std::string_view done;
    std::string_view failed;
    std::string_view log = "{1}";
    // When no row changed; without it, that is answered as a failure.
    std::string_view unchanged;
};

// An option that stores word 4 in one column.
struct Setter : Option {
    SetterTexts texts;
    Walk walk = Walk::each;
    KeyedTable table = tables::extensions;
};

std::string runSetter(Update& update, const std::string& number, const Setter& setter);

// Like attempt(), with a log line in the form of SetterTexts.
std::string attemptLogging(std::string_view log, std::string_view reply, const std::function<std::string()>& work);

// How a usage text begins that repeats the number and the option as they were typed.
std::string usageHead(const Words& words);

// Refuses a word 4 that is neither `on` nor `off`.
Refusal checkOnOffWord(const Words& words);

}  // namespace trelvon
