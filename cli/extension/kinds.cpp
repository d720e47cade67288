#include "extension/kinds.h"

#include <fmt/core.h>

#include <algorithm>

#include "core/options.h"

namespace trelvon {
namespace {

using enum Family;
using enum Kind::Trait;

constexpr Belongings sipUser{.file = true, .subscriber = true, .services = true, .mailbox = true};
constexpr Belongings application{.services = true, .mailbox = true};
constexpr Belongings nothing{};

// clang-format off
constexpr Kind kinds[] = {
    {"phone",            phone,         phone,         sipUser,     reloads | asTyped},
    {"volte",            phone,         phone,         sipUser,     reloads | subtype},
    {"vonr",             phone,         phone,         sipUser,     reloads | subtype},
    {"mcxvideo",         phone,         phone,         sipUser,     reloads | subtype},
    {"room",             phone,         phone,         sipUser,     reloads | subtype},
    {"ocgroup",          phone,         phone,         sipUser,     reloads},
    {"fax",              phone,         phone,         sipUser,     reloads},
    {"emergencyphone",   phone,         phone,         sipUser,     reloads},
    {"dispatcher",       phone,         phone,         sipUser,     reloads},
    {"siptrunk",         phone,         phone,         sipUser,     reloads},
    {"qlv",              phone,         phone,         sipUser},
    {"enm",              phone,         phone,         sipUser},
    {"ivr",              phone,         phone,         application},
    {"dialplan",         phone,         phone,         application},
    {"conferencenumber", phone,         phone,         application},
    {"softfax",          custom,        phone,         {.services = true}, createdAsTyped},
    {"spacs",            spacs,         spacs,         nothing},
    {"groupcall",        groupCall,     groupCall,     nothing,     deletedAsTyped},
    {"cms",              custom,        custom,        nothing,     asTyped},
    {"cbn",              custom,        custom,        nothing,     asTyped},
    {"cmsother",         custom,        custom,        nothing,     asTyped,
     "error- invalid command use: extension create 'extension-num' cmsother transfernumber"},
    {"cbnother",         custom,        custom,        nothing,     asTyped,
     "error- invalid command use: extension create 'extension-num' cbnother transfernumber"},
    {"gd",               directoryCode, directoryCode, nothing,     asTyped | code,
     "error- invalid command use: extension create 'code' gd 'contact'"},
    {"ed",               directoryCode, directoryCode, nothing,     asTyped | code,
     "error- invalid command use: extension create 'code' ed 'contact'"},
    {"diallib",          dialLibrary,   dialLibrary,   nothing,     asTyped | code,
     "error- invalid command use: extension create 'extension-num' diallib 'code'"},
    {"dropcode",         dropCode,      dialLibrary,   nothing,     asTyped | code,
     "error- invalid command use: extension create 'extension-num' dropcode 'gwcode'"},
    {"agent",            agent,         agent,         {.file = true, .subscriber = true, .services = true, .queue = true},
     reloads,
     "error-extension command use: extension create 'extenson-number' agent acd1\n"
     "or extension create 'extenson-number' agent acd2"},
    {"remoteuser",       remoteUser,    remoteUser,    {.file = true, .services = true}, reloads,
     "error- invalid command use: extension create 'extension-number/range' remoteuser 'dialstring i.e{sip@ip}/{pri/number}'"
     "extension create 'extension-number/range' remoteuser 'dialstring i.e{sip@ip}/{pri/number}' 'qlv' 'rsuip'"},
};
// clang-format on

}  // namespace

std::string_view Kind::storedType() const {
    if (is(subtype)) {
        return "phone";
    }
    return word == "conferencenumber" ? "conf" : word;
}

const Kind* kindNamed(std::string_view typeWord) {
    return findWord(kinds, typeWord);
}

const Kind* kindStoredAs(std::string_view storedType) {
    const Kind* found =
        std::ranges::find_if(kinds, [&](const Kind& kind) { return equalsIgnoreCase(kind.storedType(), storedType); });
    return found == std::end(kinds) ? nullptr : found;
}

std::string directoryName(std::string_view typeWord) {
    return replaceAll(replaceAll(typeWord, "gd", "Global-Directory"), "ed", "Emergency-Directory");
}

std::string withFeaturePrefix(std::string_view prefix, std::string_view number) {
    return std::string(contains(prefix, "*") || contains(prefix, "#") ? prefix : "").append(number);
}

std::optional<std::string> switchDialString(std::string_view typed, std::string_view number) {
    if (contains(typed, "sip@")) {
        return replaceAll(typed, "sip@", fmt::format("sofia/internal/{}@", number));
    }
    if (contains(typed, "pri/")) {
        const std::string span = replaceAll(typed, "pri/", "freetdm/");
        const bool namesChannel = split(span, '/').size() > 2;
        return fmt::format("{}{}/{}", span, namesChannel ? "" : "/a", number);
    }
    return std::nullopt;
}

std::vector<std::string> listWithoutDashes(const Numbers& numbers) {
    std::vector<std::string> list = numbers.list();
    if (numbers.isRange()) {
        return list;
    }
    if (numbers.pieces().front().empty() && !list.front().empty()) {
        throw std::invalid_argument("the number is nothing but dashes");
    }
    return numbers.pieces();
}

Belongings heldBy(const StoredNumber& now) {
    if (!now.type) {
        return {};
    }
    if (equalsIgnoreCase(*now.type, "pbxacd")) {
        return {.file = true};
    }
    const Kind* kind = kindStoredAs(*now.type);
    Belongings held = kind ? kind->owns : Belongings{};
    // A remote user has a directory file only as a unit's.
    held.file &= !equalsIgnoreCase(*now.type, "remoteuser") || equalsIgnoreCase(now.remoteUserType, "qlv");
    return held;
}

}  // namespace trelvon
