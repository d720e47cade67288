#include <algorithm>

#include "conference/modules.h"
#include "core/kit.h"
#include "extension/removal.h"

namespace trelvon {
namespace {

using Members = std::vector<std::string>;

constexpr KeyedTable groupConferences{"pbx.extensions", "extension", "extension_type = 'gconf'"};

constexpr char noMember[] = "member can only be a numeric value";

constexpr char updateUsage[] =
    "error-groupconference command use: groupconference update 'extension' name  'value/reset'\n"
    "or groupconference update 'extension' addmember 'value' (member can be multiple comma seperated numeric value)\n"
    "or groupconference update 'extension' delmember 'value' (member can be multiple comma seperated numeric value)\n"
    "or groupconference update 'extension' member reset\n";

constexpr Cell cells[] = {
    {"%15s %10s\t |", "Extension:", "extension"},
    {"%15s %10s\n", "Member:", "data"},
    {"%15s %10s", "Name:", "name"},
};

Members numericItems(std::string_view list) {
    Members members = split(list, ',');
    std::erase_if(members, [](const std::string& item) { return !isNumeric(item); });
    return members;
}

std::string groupConferenceCreate(Sql& db, std::string_view number, std::string_view members) {
    NumberClaim claim(db, number);
    if (const auto& kind = claim.inUseAs()) {
        return fmt::format("could not create groupconference as extension: {} already exists as extension type: {}",
                           number, *kind);
    }
    if (db.execute("INSERT INTO pbx.extensions (extension, extension_type, data) VALUES ($1, 'gconf', $2)", number,
                   members) == 0) {
        return "";
    }
    claim.commit();
    return fmt::format("groupconference : {} created successfully with members : {}", number, members);
}

std::string groupConferenceRead(Sql& db, std::string_view number) {
    if (isAll(number)) {
        return listing({.entry = "%5s) %s", .whenEmpty = "No groupconference exist \n"}, groupConferences.keys(db));
    }
    const Rows rows = groupConferences.rows(db, number);
    return rows.empty() ? fmt::format("No groupconference exist with extension:{}\n", number) : report(cells, rows);
}

std::string notUpdated(std::string_view number) {
    return fmt::format("Issue at groupconference update for ext: {} check if extension exists as gconf or not", number);
}

// Read in the number's transaction, which holds its lock from before the read to the commit: a create of the number
// or another change of its members comes wholly before or after, and none of their members is lost.
std::string memberList(Sql& db, std::string_view number) {
    return groupConferences.get(db, number, "data").value_or("");
}

std::string passedOver(const Members& members, std::string_view reason) {
    return members.empty() ? "" : fmt::format(" and {} {} as member for this ext", join(members, ","), reason);
}

std::string addMembers(Sql& db, std::string_view number, const Members& given) {
    NumberTransaction transaction(db, number);
    const std::string stored = memberList(db, number);
    const Members members = split(stored, ',');
    Members added;
    Members present;
    for (const std::string& member : given) {
        (std::ranges::find(members, member) == members.end() ? added : present).push_back(member);
    }
    if (added.empty()) {
        return fmt::format("groupconference member:  {} already exists for ext: {}", join(given, ","), number);
    }
    if (!groupConferences.set(db, number, "data", (stored.empty() ? "" : stored + ',') + join(added, ","))) {
        return notUpdated(number);
    }
    transaction.commit();
    return fmt::format("groupconference member: {} added for ext: {}{}", join(added, ","), number,
                       passedOver(present, "already exists"));
}

std::string deleteMembers(Sql& db, std::string_view number, const Members& given) {
    NumberTransaction transaction(db, number);
    Members members = split(memberList(db, number), ',');
    Members removed;
    Members absent;
    for (const std::string& member : given) {
        if (const auto found = std::ranges::find(members, member); found != members.end()) {
            members.erase(found);
            removed.push_back(member);
        } else {
            absent.push_back(member);
        }
    }
    if (removed.empty()) {
        return fmt::format("groupconference member:  {} does not exists for ext: {}", join(absent, ","), number);
    }
    if (!groupConferences.set(db, number, "data", join(members, ","))) {
        return notUpdated(number);
    }
    transaction.commit();
    return fmt::format("groupconference member: {} deleted for ext: {}{}", join(removed, ","), number,
                       passedOver(absent, "does not exists"));
}

std::string setColumn(Sql& db, const Words& words, SqlText column, std::string_view value) {
    if (!groupConferences.set(db, words[2], column, emptyOnReset(value))) {
        return notUpdated(words[2]);
    }
    return fmt::format("groupconference {}: {} updated for ext: {}", words[3], value, words[2]);
}

std::string groupConferenceUpdate(Sql& db, const Words& words) {
    if (words.is(3, "name")) {
        return setColumn(db, words, "name", words.rest(4));
    }
    if (words.is(3, "member") && isReset(words[4])) {
        return setColumn(db, words, "data", words[4]);
    }
    if (!words.isOneOf(3, {"addmember", "delmember"})) {
        return updateUsage;
    }
    const Members given = numericItems(words[4]);
    if (given.empty()) {
        return noMember;
    }
    return words.is(3, "addmember") ? addMembers(db, words[2], given) : deleteMembers(db, words[2], given);
}

std::string groupConferenceDelete(Sql& db, std::string_view number) {
    return fmt::format("groupconference: {} {}", number,
                       deleteNumberOfKind(db, groupConferences, number) ? "deleted" : "does not exist");
}

}  // namespace

std::string GroupConference::create(const Words& words) {
    if (words.size() < 5) {
        return "error-groupconference command use: groupconference create 'extension' member 'value'"
               " (member can be multiple comma seperated numeric value)\n";
    }
    const Members members = numericItems(words[4]);
    if (members.empty()) {
        return noMember;
    }
    return change({.log = "Exception at groupConferenceCreate Error:"},
                  [&](Sql& db) { return groupConferenceCreate(db, words[2], join(members, ",")); });
}

std::string GroupConference::read(const Words& words) {
    if (words.size() < 3) {
        return "error-groupconference command use: groupconference read 'extension/all'\n";
    }
    return show({.log = "Exception at groupConferenceRead Error:"},
                [&](Sql& db) { return groupConferenceRead(db, words[2]) + '\n'; });
}

std::string GroupConference::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    return change({.log = "Exception at groupConferenceUpdate Error:"},
                  [&](Sql& db) { return groupConferenceUpdate(db, words); });
}

std::string GroupConference::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-groupconference command use: groupconference delete 'extnsion'";
    }
    return change({.log = "Exception at groupConferenceDelete Error:"},
                  [&](Sql& db) { return groupConferenceDelete(db, words[2]); });
}

}  // namespace trelvon
