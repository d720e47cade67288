#include "conference/modules.h"
#include "core/kit.h"

namespace trelvon {
namespace {

constexpr char readFailed[] = "Exception at memberGroupRead Error: ";

constexpr Cell cells[] = {
    {"\n%15s %10s", "Group Code : ", "groupcode"},
    {"\n%15s %10s", " Group Name : ", "groupname"},
    {"\n%15s %10s", "Parent Group : ", "parentgroup"},
};

struct Facility {
    std::string_view word;
    SqlText column;
    std::string_view title;
};

constexpr Facility facilities[] = {
    {"showbroadcast", "canbroadcast", "Broadcast"},
    {"showmulticast", "canmulticast", "Multicast"},
};

std::string groupList(Sql& db) {
    return listing({.entry = "%5s) %4s", .heading = "\n", .whenEmpty = "Membergroup does not exists"},
                   db.column("SELECT groupcode FROM pbx.m_groupmaster ORDER BY groupcode"));
}

std::string registeredMembers(Sql& db, std::string_view code) {
    const Rows rows = db.query(
        "SELECT sip_user, coalesce(b.name, 'Not Defined') FROM sip_registrations a"
        " JOIN pbx.extensions b ON a.sip_user = b.extension WHERE groupcode = $1 ORDER BY sip_user",
        code);
    return listing({.entry = "%5s) %s(%10s)", .perLine = 3, .whenEmpty = "Registered Member: None"}, rows) +
           fmt::format("\n\n{}\n", std::string(80, '-'));
}

std::string memberGroupRead(Sql& db, std::string_view code) {
    const Rows rows = tables::memberGroups.rows(db, code);
    if (rows.empty()) {
        return fmt::format("Membergroup code -> {} does not exists", code);
    }
    // The registrations are the switch's: the group is shown even when they cannot be read.
    return report(cells, rows) +
           "\n----------------------- List Of Registered Members -----------------------------\n\n" +
           attempt({.log = readFailed}, [&] { return registeredMembers(db, code); });
}

constexpr char facilityLine[] = "%7s|%10s|%10s|%5s";

std::string facilityHeading(const Facility& facility) {
    return fmt::format("{} List: \n\n", facility.title) +
           aligned(facilityLine, "S.No", "Group Code", "Extension", "Member Name") + '\n' + std::string(52, '-');
}

std::string facilityList(Sql& db, const Facility& facility) {
    const Rows rows = db.query(SqlText::compose(
        "SELECT groupcode, extension, name FROM pbx.extensions WHERE {} ORDER BY extension", {facility.column}));
    if (rows.empty()) {
        return fmt::format("Members with {} facility do not exist", toLower(facility.title));
    }
    return fmt::format("{}\n{}\n{}\n", facilityHeading(facility), listing({.entry = facilityLine, .perLine = 1}, rows),
                       std::string(52, '-'));
}

}  // namespace

std::string MemberGroup::read(const Words& words) {
    if (words.size() < 3) {
        return "error-membergroup command use: membergroup read 'all/groupcode'\n"
               "or membergroup read showmulticast \n"
               "or membergroup read showbroadcast \n";
    }
    if (const Facility* facility = findWord(facilities, words[2])) {
        const Failure failure{.log = fmt::format("Exception at memberGroupRead{} Error: ", facility->title),
                              .reply = facilityHeading(*facility)};
        return show(failure, [&](Sql& db) { return facilityList(db, *facility); });
    }
    return show({.log = readFailed, .reply = "\n"},
                [&](Sql& db) { return (isAll(words[2]) ? groupList(db) : memberGroupRead(db, words[2])) + '\n'; });
}

}  // namespace trelvon
