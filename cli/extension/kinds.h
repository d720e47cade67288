#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/keyed_table.h"
#include "core/lost_commits.h"
#include "core/numbers.h"

// The type words of `extension create` and `extension delete`.
namespace trelvon {

// Kinds that share a creator or a deleter, and with it their replies.
enum class Family { phone, agent, remoteUser, spacs, directoryCode, groupCall, custom, dialLibrary, dropCode };

// What a number has besides its row and its routing rows.
struct Belongings {
    bool file = false;
    bool subscriber = false;
    bool services = false;
    bool mailbox = false;
    bool queue = false;
    // An IMS subscriber, which `kval` writes for a number of any kind: told by each number's row (hasImsKeys), where
    // a kind says nothing of it. A volte or vonr phone has one by its subtype.
    bool imsSubscriber = false;
    // The settings row of an auto attendant, which a sweep takes with the number as its own delete does.
    bool attendantSettings = false;
};

struct Kind {
    enum Trait : unsigned {
        reloads = 1U << 0,
        subtype = 1U << 1,         // of a phone
        createdAsTyped = 1U << 2,  // the type word is stored in the case typed
        deletedAsTyped = 1U << 3,  // and looked for in the case typed
        asTyped = createdAsTyped | deletedAsTyped,
        code = 1U << 4,  // `create` takes "100-102" as one number
    };

    std::string_view word;
    Family creator;
    Family deleter;
    Belongings owns;
    unsigned traits = 0;
    // For a kind that needs word 4: the answer of `create` without it.
    std::string_view usage;

    bool is(Trait trait) const { return (traits & trait) != 0; }
    // The `extension_type` of its rows, where the case typed does not count.
    std::string_view storedType() const;
};

// Both disregard case; null when there is none.
const Kind* kindNamed(std::string_view typeWord);
const Kind* kindStoredAs(std::string_view storedType);

// What a number holds beside its rows, by what its row says; nothing when it has none.
Belongings heldBy(const StoredNumber& now);

// "Global-Directory" for gd and "Emergency-Directory" for ed; in any other case the word itself.
std::string directoryName(std::string_view typeWord);

// The number behind the prefix word, when that holds "*" or "#".
std::string withFeaturePrefix(std::string_view prefix, std::string_view number);

inline constexpr KeyedTable remoteUsers{"pbx.extensions", "extension", "extension_type = 'remoteuser'"};

// How the switch dials a remote user at "sip@ADDRESS" or "pri/SPAN"; nothing for a text of any other form.
std::optional<std::string> switchDialString(std::string_view typed, std::string_view number);

// The list of the numbers, a single one without the dashes at its end. Throws when that leaves nothing of it.
std::vector<std::string> listWithoutDashes(const Numbers& numbers);

}  // namespace trelvon
