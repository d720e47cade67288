#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base_class.h"

// The shape of the dispatch table. Its rows are in object_words.cpp.
namespace trelvon {

struct Verb {
    enum class Queueing {
        plain,
        afterApproval,  // queued in state P, until `system approval` names it
        approves,       // queued with the remark that marks an approval
        recordOnly,     // runs at once, and is entered in the command log as executed
    };

    std::string_view word;  // empty: any verb, or none
    std::string (*run)(baseClass& module, const Words& words);
    Queueing queueing = Queueing::plain;
    // Tells from the line split at blanks whether the module gets it split at quotes instead.
    bool (*takesQuotedOperands)(const Words& words) = nullptr;
};

struct ObjectWord {
    std::string_view word;
    std::unique_ptr<baseClass> (*build)(bool queued);
    std::vector<Verb> verbs;
    // The answer to any other verb, where it is not the usual one that names the word and lists its verbs.
    std::string_view otherVerb;
    bool exactCase = false;
};

using DispatchTable = std::vector<ObjectWord>;

}  // namespace trelvon
