#include "conference/modules.h"
#include "core/kit.h"

namespace trelvon {
namespace {

constexpr KeyedTable rooms{"pbx.m_conferenceroom", "roomname"};
constexpr KeyedTable landingNumbers{"pbx.extensions", "extension", "extension_type = 'conf'"};

constexpr char createUsage[] =
    "error-conferenceroom command use: conferenceroom create roomname 'room-value' 'maxparticipants' 'beepinterval'"
    " 'fromtime' 'totime' 'landingextension'\n"
    "or conferenceroom create 'landingnumber' 'ext-number'";

constexpr char createRoomUsage[] =
    "error-conferenceroom command use: conferenceroom create 'roomname' 'room-value' 'maxparticipants' 'beepinterval'"
    " 'fromtime' 'totime' 'landingextension'";

constexpr char updateUsage[] =
    "error conferenceroom command use: conferenceroom update 'room-number' maxparticipants 'value'\n"
    "or conferenceroom update 'room-number' beepinterval 'value (seconds)'\n"
    "or conferenceroom update 'room-number' fromtime 'value'\n"
    "or conferenceroom update 'room-number' totime 'value'\n"
    "or conferenceroom update 'room-number' retrycount 'value'\n"
    "or conferenceroom update 'room-number' retrydelay 'value'\n"
    "or conferenceroom update 'room-number' active 'on/off'\n"
    "or conferenceroom update 'room-number' wait 'value (milliseconds)'\n"
    "or conferenceroom update 'room-number' authretry 'value'\n"
    "or conferenceroom update 'room-number' landingextension 'ext-num'\n";

constexpr char deleteUsage[] =
    "error conferenceroom command use: conferenceroom delete 'roomname'/'landingnumber' 'room-value'/'ext-num'";

constexpr Option options[] = {
    {"maxparticipants", "maxparticipants", as::integer},
    {"beepinterval", "beepinterval", as::integer},
    {"fromtime", "fromtime"},
    {"totime", "totime"},
    {"retrycount", "retrycount", as::integer},
    {"retrydelay", "retrydelay", as::integer},
    {"active", "active", as::onOff,
     Check{isOnOrOff, "error conferenceroom command use: conferenceroom update 'room-number' 'active' 'on/off'"}},
    {"wait", "wait", as::integer},
    {"authretry", "authenticationretry", as::integer},
};

std::string noSuchLandingNumber(std::string_view number) {
    return fmt::format("landing extension: {} does not exists\n", number);
}

std::string confroomCreate(Sql& db, const Words& words) {
    const std::string& room = words[3];
    const int maxParticipants = toInt(words[4]);
    const int beepInterval = toInt(words[5]);
    const std::string& landingNumber = words[8];
    const CheckLock record(db, rooms, room);
    if (rooms.has(db, room)) {
        return fmt::format("roomname: {} already exists\n", room);
    }
    if (!landingNumbers.has(db, landingNumber)) {
        return noSuchLandingNumber(landingNumber);
    }
    const auto added = db.execute(
        "INSERT INTO pbx.m_conferenceroom"
        " (roomname, maxparticipants, beepinterval, fromtime, totime, createdby, did_mapping)"
        " VALUES ($1, $2, $3, $4::time, $5::time, 'cmd', $6)",
        room, maxParticipants, beepInterval, words[6], words[7], landingNumber);
    return fmt::format("roomname: {} {}\n", room, added > 0 ? "defined" : "not created");
}

std::string confroomLandingExt(Sql& db, std::string_view room, std::string_view number) {
    if (!rooms.has(db, room)) {
        return fmt::format("roomname: {} does not exists\n", room);
    }
    if (!landingNumbers.has(db, number)) {
        return noSuchLandingNumber(number);
    }
    if (!rooms.set(db, room, "did_mapping", number)) {
        return fmt::format("Not able to update landing extension: {}\n", number);
    }
    return fmt::format("landing extension: {} updated successfully\n", number);
}

std::string confroomUpdate(Sql& db, std::string_view room, const Option& option, const std::string& value) {
    if (!rooms.has(db, room)) {
        return fmt::format("room name= {} does not exists\n", room);
    }
    if (!option.store(db, rooms, room, value)) {
        return "\n";
    }
    const std::string echoed = option.word == "active" ? value : *option.stored(value).text();
    return fmt::format("room name= {} updated {} = {} successfully\n", room, option.column.c_str(), echoed);
}

std::string confroomDelete(Sql& db, std::string_view room) {
    if (!rooms.has(db, room)) {
        return fmt::format("roomname: {} does not exists as room\n", room);
    }
    return fmt::format("roomname: {} {}\n", room, rooms.remove(db, room) ? "deleted successfully" : "delete failed");
}

}  // namespace

std::string conferenceRoom::create(const Words& words) {
    if (words.size() < 4) {
        return createUsage;
    }
    return change({.log = "Exception at confroomCreate Error:", .reply = "\n"}, [&](Sql& db) -> std::string {
        if (!words.is(2, "roomname")) {
            return words.is(2, "landingnumber") ? "Under Construction" : createUsage;
        }
        return words.size() < 9 ? createRoomUsage : confroomCreate(db, words);
    });
}

std::string conferenceRoom::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    if (words.is(3, "landingextension")) {
        return change({.log = "Exception at confroomLandingExt Error:", .reply = "\n"},
                      [&](Sql& db) { return confroomLandingExt(db, words[2], words[4]); });
    }
    const Option* option = findWord(options, words[3]);
    if (!option) {
        return updateUsage;
    }
    if (const auto refusal = option->refusalBeforeQueueing(words[4])) {
        return *refusal;
    }
    return change({.log = "Exception at confroomUpdate Error:", .reply = "\n"},
                  [&](Sql& db) { return confroomUpdate(db, words[2], *option, words[4]); });
}

std::string conferenceRoom::delete_(const Words& words) {
    if (words.size() < 4) {
        return deleteUsage;
    }
    return change({.log = "Exception at confroomDelete Error:", .reply = "\n"}, [&](Sql& db) -> std::string {
        if (!words.is(2, "roomname")) {
            return words.is(2, "landingnumber") ? "under construction" : deleteUsage;
        }
        return confroomDelete(db, words[3]);
    });
}

}  // namespace trelvon
