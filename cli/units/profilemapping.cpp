#include "core/kit.h"
#include "units/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable mappings{"pbx.m_profilemapping", "profilemappingcode"};
constexpr KeyedTable servers{"pbx.m_nodeconfiguration", "servercode"};

constexpr Cell cells[] = {
    {"%14s %s\n", "Profile Code: ", "profilemappingcode"},
    {"%s %s\n", "Profile Name: ", "profile_name"},
    {"%14s %s\n", "Server Code: ", "servercode"},
    {"%14s %s\n", "Priority: ", "priority", shown::number},
    {"%14s %s", "Isprimary: ", "isprimary", shown::onOrOff},
};

bool isPriority(std::string_view typed) {
    const auto priority = parseInt(typed);
    return priority && *priority >= 0 && *priority <= 255;
}

std::string profileMappingCreate(Sql& db, const Words& words) {
    const std::string& code = words[2];
    const std::string& profile = words[3];
    const std::string& server = words[5];
    const CheckLock record(db, mappings, code);
    if (mappings.has(db, code)) {
        return fmt::format("Profile mapping code:{} already exists", code);
    }
    if (!tables::lineUnits.has(db, profile)) {
        return fmt::format("Profile name: {} is not a valid profile", profile);
    }
    if (!servers.has(db, server)) {
        return fmt::format("Server code: {} is not a vaild servercode", server);
    }
    const CheckLock pair(db, "pbx.m_profilemapping.servercode,profile_name", fmt::format("{}\n{}", server, profile));
    if (db.exists("SELECT 1 FROM pbx.m_profilemapping WHERE servercode = $1 AND profile_name = $2", server, profile)) {
        return fmt::format("Server code: {} already defined for Profile name: {}", server, profile);
    }
    const auto inserted = db.execute(
        "INSERT INTO pbx.m_profilemapping (profilemappingcode, profile_name, servercode, priority, isprimary)"
        " VALUES ($1, $2, $3, $4, $5)",
        code, profile, server, toInt(words[4]), isOn(words[6]));
    if (inserted == 0) {
        return "Issue at creating Profile mapping code";
    }
    return fmt::format("Profile mapping code :{} created successfully", code);
}

std::string profileMappingRead(Sql& db, std::string_view code) {
    if (isAll(code)) {
        return listing({.entry = "%5s- %s\t", .whenEmpty = "No Profile Mapping exist"}, mappings.keys(db)) + '\n';
    }
    const Rows rows = mappings.rows(db, code);
    if (rows.empty()) {
        return fmt::format("Profile Mapping code: {} does not exists\n", code);
    }
    return report(cells, rows) + '\n';
}

std::string profileMappingDelete(Sql& db, std::string_view code) {
    if (!mappings.has(db, code)) {
        return fmt::format("Profile code: {} does not exists", code);
    }
    if (!mappings.remove(db, code)) {
        return fmt::format("Issue at deleting profile code: {}", code);
    }
    return fmt::format("Profile code: {} deleted successfully", code);
}

}  // namespace

std::string ProfileMapping::create(const Words& words) {
    if (words.size() < 7) {
        return "error-profilemapping command use: profilemapping create 'profilecode' 'profilename' 'priority'"
               " 'servercode' 'isprimary(on/off)'";
    }
    if (!isOnOrOff(words[6])) {
        return "value of isprimary can only be 'on/off'";
    }
    if (!isPriority(words[4])) {
        return "priority should numeric in the range of 0 to 255";
    }
    return change({.log = "Exception at profileMappingCreate Error: "},
                  [&](Sql& db) { return profileMappingCreate(db, words); });
}

std::string ProfileMapping::read(const Words& words) {
    if (words.size() < 3) {
        return "error-profilemapping command use: profilemapping read 'profilecode/all'";
    }
    return show({.log = "Exception at profileMappingRead Error: ", .reply = "\n"},
                [&](Sql& db) { return profileMappingRead(db, words[2]); });
}

std::string ProfileMapping::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-profilemapping command use: profilemapping delete 'profilecode'";
    }
    return change({.log = "Exception at profileMappingDelete Error: "},
                  [&](Sql& db) { return profileMappingDelete(db, words[2]); });
}

}  // namespace trelvon
