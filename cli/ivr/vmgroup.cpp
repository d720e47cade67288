#include "core/kit.h"
#include "extension/removal.h"
#include "ivr/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable groups{"pbx.extensions", "extension", "extension_type = 'vmgroup'"};

constexpr char stationKinds[] = "phone,fax,emergencyphone,dispatcher,agent,remoteuser";

constexpr char nameUsage[] = "error-vmgroup command use: vmgroup update 'extension' name  'value/reset'\n";

constexpr Cell cells[] = {
    {"%15s %10s\t |", "Extension:", "extension"},
    {"%15s %10s\n", "Group:", "data"},
    {"%15s %10s", "Name:", "name"},
};

// The entries of the list that are stations, in its order and with its repetitions.
std::string stationsAmong(Sql& db, std::string_view entries) {
    const auto stations = db.column(
        "SELECT entry FROM unnest(string_to_array($1, ',')) WITH ORDINALITY AS typed (entry, place)"
        " JOIN pbx.extensions ON extension = entry"
        " WHERE entry <> '' AND extension_type = ANY (string_to_array($2, ',')) ORDER BY place",
        entries, stationKinds);
    return join(stations, ",");
}

std::string vmGroupCreate(Sql& db, std::string_view number, std::string_view entries) {
    NumberClaim claim(db, number);
    if (const auto& kind = claim.inUseAs()) {
        return fmt::format("could not create vmgroup as extension: {} already exists as extension type: {}", number,
                           *kind);
    }
    const std::string members = stationsAmong(db, entries);
    if (members.empty()) {
        return fmt::format(
            "could not create vmgroup for extension: {} as group extensions: {} are not a vaild extensions\n of type ({})",
            number, entries, stationKinds);
    }
    if (db.execute("INSERT INTO pbx.extensions (extension, extension_type, data) VALUES ($1, 'vmgroup', $2)", number,
                   members) == 0) {
        return "";
    }
    claim.commit();
    return fmt::format("vmgroup : {} created successfully with group extensions: {}", number, members);
}

std::string vmGroupRead(Sql& db, std::string_view number) {
    if (isAll(number)) {
        return listing({.entry = "%5s) %s", .whenEmpty = "No vmgroup exist \n"}, groups.keys(db)) + '\n';
    }
    const Rows rows = groups.rows(db, number);
    if (rows.empty()) {
        return fmt::format("No vmgroup exist with extension:{}\n\n", number);
    }
    return report(cells, rows) + '\n';
}

std::string vmGroupUpdate(Sql& db, std::string_view number, std::string_view option, std::string_view name) {
    if (!groups.set(db, number, "name", emptyOnReset(name))) {
        return fmt::format("Issue at vmgroup update check if vmgroup: {} exists as exension type (vmgroup) or not",
                           number);
    }
    return fmt::format("vmgroup: {} {}: {} updated ", number, option, name);
}

std::string vmGroupUpdateGroup(Sql& db, std::string_view number, std::string_view option, const std::string& entries) {
    const bool resets = isReset(entries);
    const std::string members = resets ? "" : stationsAmong(db, entries);
    if (!resets && members.empty()) {
        return fmt::format(
            "Could not update vmgroup for group command as extensions = ({}), \nare not a valid extension of type ({})\n",
            entries, stationKinds);
    }
    if (!groups.set(db, number, "data", members)) {
        return fmt::format(
            "Issue at vmgroup :{0}update check if vmgroup :{0} exists as exension type (vmgroup) or not\n", number);
    }
    return fmt::format("vmgroup :{} {}: {} update successfully\n", number, option, resets ? entries : members);
}

std::string vmGroupDelete(Sql& db, std::string_view number) {
    return fmt::format("vmgroup: {} {}", number, deleteNumberOfKind(db, groups, number) ? "deleted" : "does not exist");
}

}  // namespace

std::string VmGroup::create(const Words& words) {
    if (words.size() < 5) {
        return fmt::format(
            "error-vmgroup command use: vmgroup create 'extension' group 'ext' (group should be a valid extension of type\n{})\n",
            stationKinds);
    }
    return change({.log = "Exception at vmGroupCreate Error:"},
                  [&](Sql& db) { return vmGroupCreate(db, words[2], words[4]); });
}

std::string VmGroup::read(const Words& words) {
    if (words.size() < 3) {
        return "error-vmgroup command use: vmgroup read 'extension/all'\n";
    }
    return show({.log = "Exception at vmGroupRead Error:"}, [&](Sql& db) { return vmGroupRead(db, words[2]); });
}

std::string VmGroup::update(const Words& words) {
    if (words.size() < 5) {
        return fmt::format(
            "{}or vmgroup update 'extension' group 'ext/reset'(group extension should be a valid extension of type\n{})\n",
            nameUsage, stationKinds);
    }
    if (words.is(3, "group")) {
        return change({.log = "Exception at vmGroupUpdateGroup Error: ", .reply = "\n"},
                      [&](Sql& db) { return vmGroupUpdateGroup(db, words[2], words[3], words[4]); });
    }
    return change({.log = "Exception at vmGroupUpdate Error:"}, [&](Sql& db) {
        return words.is(3, "name") ? vmGroupUpdate(db, words[2], words[3], words.rest(4))
                                   : fmt::format("{}or vmgroup update 'extension' group 'value/reset'\n", nameUsage);
    });
}

std::string VmGroup::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-vmgroup command use: vmgroup delete 'extnsion'";
    }
    return change({.log = "Exception at vmGroupDelete Error:"}, [&](Sql& db) { return vmGroupDelete(db, words[2]); });
}

}  // namespace trelvon
