#include "cos/systemconfig.h"

#include "core/kit.h"
#include "cos/modules.h"

namespace trelvon {
namespace {

constexpr char readUsage[] =
    "error-systemconfig command use: systemconfig read"
    " misscall/callback/ringbackmusic/transferringbackmusic/qlvconf/allowrtpstream/systemdefault/cms";

constexpr char misscallHeading[] = "Misscall Details: \n";

std::string shownRingTone(std::string_view stored) {
    const RingTone* tone = ringToneStoredAs(stored);
    return tone ? toUpper(tone->word) : std::string(stored);
}

constexpr Cell misscallCells[] = {
    {"%19s %11s\t |", "Is Dial:", "ismisscalldial", shown::capitalOnOrOff},
    {"%20s %10s\t |", "Redial Interval: ", "misscallredialinterval", shown::number},
    {"%15s %5s\n", "Start Time: ", "starttime"},
    {"%20s %10s\t |", "Redial Count: ", "misscallredialcount", shown::number},
    {"%20s %10s\t |", "Dialdefault Number: ", "misscalldialdefaultnumber"},
    {"%15s %5s\n", "End Time: ", "endtime"},
    {"%20s %10s\t |", "Dialfirst Caller: ", "ismisscalldialfirstcaller", shown::capitalOnOrOff},
    {"%20s %10s\t |", "No.Ofold Daydial: ", "noofoldday_misscalldial", shown::number},
    {"%15s %5s\n", "Dial Prefix: ", "misscalldialprefix"},
    {"%20s %10s\n", "Dial MaxDigit: ", "misscalldialmaxdigit", shown::number},
};

constexpr Cell callbackCells[] = {
    {"%20s %s\n", "No of OldDay Callback: ", "noofoldday_callback", shown::number},
    {"%23s %s\n", "Callback Maxtry: ", "maxtry_callback", shown::number},
};

constexpr Cell ringBackCells[] = {
    {"%15s %5s\n", "Ring Back Music: ", "rbtfile", shown::through(shownRingTone)},
};

constexpr Cell transferRingBackCells[] = {
    {"%15s %5s\n", "Ring Back Music: ", "transferringbackmusic", shown::through(shownRingTone)},
};

constexpr Cell qlvCells[] = {
    {"%20s %10s\n", "QLV VoiceMail: ", "qlv_vmmwicode"},
    {"%20s %10s\n", "QLV Logger: ", "qlv_loggercode"},
    {"%20s %10s\n", "QLV AuthUser: ", "qlv_authuser"},
};

constexpr Cell rtpStreamCells[] = {
    {"%20s %10s\n", "Allow RtpStream: ", "alllowrtpstream", shown::onOrOff},
};

constexpr Cell systemDefaultCells[] = {
    {"%32s %14s\t |", "Voicemessage_remaindertime: ", "voicemessage_remaindertime", shown::number},
    {"%20s %10s\n", "AutoRedialInterval: ", "autorepeatdialinterval", shown::number},
    {"%25s %10s\t |\n", "VoiceMessageRemainderConnectTo : ", "remaindercallconnectto"},
};

constexpr Cell cmsCells[] = {
    {"%15s %10s\t |", "cmsnorepeat: ", "cmsnorepeat", shown::onOrOff},
    {"%20s %10s\n", "cmsownext: ", "cmsownext", shown::onOrOff},
    {"%15s %10s\t |", "cmsmaxdigit: ", "cmsmaxdigit", shown::number},
    {"%20s %10s\n", "duplicatecms: ", "isduplicatecms", shown::onOrOff},
};

struct Section {
    std::string_view word;
    std::span<const Cell> cells;
    std::string_view heading;
};

constexpr Section sections[] = {
    {"misscall", misscallCells, misscallHeading},
    {"callback", callbackCells, "Callback Details: \n"},
    {"ringbackmusic", ringBackCells, "RingBack Music Details: \n"},
    {"transferringbackmusic", transferRingBackCells, "Transfer RingBack Music Details: \n"},
    {"qlvconf", qlvCells},
    {"allowrtpstream", rtpStreamCells},
    {"systemdefault", systemDefaultCells},
    {"cms", cmsCells},
};

std::string systemconfigRead(Sql& db, const Section& section) {
    const Rows rows = db.query(
        "SELECT to_char(misscalldialstarttime, 'HH24:MI:SS') AS starttime,"
        " to_char(misscalldialendtime, 'HH24:MI:SS') AS endtime, * FROM pbx.m_systemconfigs WHERE id = $1",
        settingsRowId);
    if (rows.empty()) {
        return "systemconfig: No misscall details exists\n";
    }
    return std::string(section.heading) + report(section.cells, rows.back());
}

}  // namespace

const RingTone* ringToneStoredAs(std::string_view stored) {
    for (const RingTone& tone : ringTones) {
        if (equalsIgnoreCase(tone.variable, stored)) {
            return &tone;
        }
    }
    return nullptr;
}

std::string SystemConfig::read(const Words& words) {
    const Section* section = findWord(sections, words.orEmpty(2));
    if (!section) {
        return readUsage;
    }
    return show({.log = "Exception at systemconfigRead Error: ", .reply = misscallHeading},
                [&](Sql& db) { return systemconfigRead(db, *section); });
}

}  // namespace trelvon
