#include <map>

#include "conference/modules.h"
#include "core/kit.h"

namespace trelvon {
namespace {

constexpr Cell cells[] = {
    {"%15s %10s\t |", "Room Name:", "roomname"},
    {"%15s %10s\t |", "Max Participants:", "maxparticipants"},
    {"%18s %10s\n", "Beep Interval:", "beepinterval"},
    {"%15s  %10s\t |", "Retry Count:", "retrycount"},
    {"%17s %10s\t |", "Retry Delay:", "retrydelay"},
    {"%15s %10s\n", "Landing Extension:", "did_mapping"},
    {"%15s   %10s", "Status:", "active", shown::flag("Active", "Inactive")},
};

constexpr SqlText participantsInRoom =
    "pbx.t_conferenceparticipant a JOIN pbx.t_configureconferencer b ON a.t_configureconferencerid = b.id"
    " JOIN pbx.m_conferenceroom c ON b.roomid = c.id WHERE c.roomname = $1";

// A line for each row: its serial number, counted from 0, and then its cells.
std::string numberedLines(std::string_view format, const Rows& rows) {
    std::string text;
    for (std::size_t serial = 0; serial < rows.size(); ++serial) {
        auto fields = rows[serial].texts();
        fields.insert(fields.begin(), std::to_string(serial));
        text += '\n' + alignedFields(format, fields);
    }
    return text;
}

std::string roomList(Sql& db) {
    const Rows rows = db.query(
        "SELECT roomname, coalesce(maxparticipants, 0), coalesce(beepinterval, 0), coalesce(retrycount, 0),"
        " coalesce(retrydelay, 0), fromtime, totime, CASE WHEN active THEN 'yes' ELSE 'no' END, coalesce(wait, 0),"
        " coalesce(authenticationretry, 0) FROM pbx.m_conferenceroom ORDER BY id DESC");
    if (rows.empty()) {
        return "no room master details exists";
    }
    return aligned("%5s|%5s|%5s|%5s|%5s|%5s|%5s |%5s  |%5s|%5s|%5s", "SNo", "Room Name", "Participants", "Beep Time",
                   "Retry Count", "Retry Delay", "From Time", "To Time", "Active", "Wait Time", "Auth Retry") +
           numberedLines("%5s|%9s|%12s|%9s|%11s|%11s|%10s|%9s|%5s |%9s|%10s", rows);
}

std::string roomDetails(Sql& db, std::string_view room) {
    const Rows rows = db.query("SELECT * FROM pbx.m_conferenceroom WHERE roomname = $1", room);
    return rows.empty() ? fmt::format("No conference room details for: {}\n", room) : report(cells, rows);
}

std::string getModerator(Sql& apps, const std::string& loginId) {
    return attempt({.log = "Exception at getModerator Error:", .reply = loginId}, [&] {
        return apps.value("SELECT firstname FROM users.m_users WHERE loginid = $1", loginId).value_or("");
    });
}

std::string scheduleList(Sql& db, Sql& apps, std::string_view room) {
    constexpr SqlText schedule =
        "SELECT b.scheduleddate::date AS day, b.fromtime, b.totime, mainmoderator,"
        " CASE WHEN b.dialerassisted = 1 THEN 'Dialer asst' ELSE 'Meet me' END AS kind,"
        " CASE WHEN (b.scheduleddate::date, b.fromtime) > (current_date, localtime) THEN 'schedule'"
        " WHEN b.scheduleddate::date = current_date AND localtime BETWEEN b.fromtime AND b.totime THEN 'conference'"
        " ELSE 'over' END AS status FROM {} ORDER BY day DESC, b.fromtime";
    const Rows rows = db.query(SqlText::compose(schedule, {participantsInRoom}), room);
    if (rows.empty()) {
        return fmt::format("No conference details exist for: {}\n", room);
    }
    std::string text = aligned("%s|%10s|%9s|%8s|%10s|%15s|%s", "SNo", "Scheduled Date", "From Time", "To Time",
                               "Confernce Type", "Moderator", "Conf Status");
    std::map<std::string, std::string> moderators;
    for (int serial = 0; const Row& row : rows) {
        const std::string loginId = row.text("mainmoderator");
        if (!moderators.contains(loginId)) {
            moderators[loginId] = getModerator(apps, loginId);
        }
        text += aligned("\n%3s|  %12s|%9s|%8s|%14s|%15s|%10s", serial++, row.text("day"), row.text("fromtime"),
                        row.text("totime"), row.text("kind"), moderators[loginId], row.text("status"));
    }
    return text;
}

std::string participantList(Sql& db, std::string_view room) {
    constexpr SqlText participants =
        "SELECT extensions, participantname, a.accesscode, a.mobilenumber,"
        " CASE WHEN conferencepassword <> '' THEN '****' END, coalesce(smssent, 0), coalesce(emailsent, 0),"
        " coalesce(dialtry, 0), a.emailid FROM {} ORDER BY b.scheduleddate::date, b.fromtime, mainmoderator";
    const Rows rows = db.query(SqlText::compose(participants, {participantsInRoom}), room);
    if (rows.empty()) {
        return fmt::format("No Participant details exists for: {}\n", room);
    }
    return aligned("%s|%10s|%10s|%10s|%10s|%7s|%5s|%5s|%5s|%s", "SNo", "Extension", "Participant Name", "Accesscode",
                   "Mobile Number", "Password", "SmsTry", "EmailTry", "DialTry", "Email") +
           numberedLines("%3s|%10s| %14s |%10s|%12s |%8s|%6s|%8s|%7s|%s", rows);
}

std::string confroomRead(Sql& db, Sql& apps, const Words& words) {
    const std::string& room = words[2];
    if (isAll(room)) {
        return roomList(db);
    }
    if (words.size() == 3) {
        return roomDetails(db, room);
    }
    return words.is(4, "confdetails") ? scheduleList(db, apps, room) : participantList(db, room);
}

}  // namespace

std::string conferenceRoom::read(const Words& words) {
    if (words.size() < 3) {
        return "error-conferenceroom command use: conferenceroom read 'all/number\n"
               "or conferenceroom read 'number' 'show' 'confdetails/participants'\n";
    }
    // `show` as the last word is a failure of the verb, and not a matter for the usage text.
    return attempt({.log = "Exception at conferenceroom read Error:"}, [&]() -> std::string {
        if (words.size() > 3 && !(words.is(3, "show") && isOneOf(words[4], {"confdetails", "participants"}))) {
            return "error-conferenceroom command use: conferenceroom read 'number' 'show' 'confdetails/participants'";
        }
        Sql apps = _objapp.gettavroAppsConnection();
        return show({.log = "Exception at confroomRead Error:"},
                    [&](Sql& db) { return confroomRead(db, apps, words); }) +
               '\n';
    });
}

}  // namespace trelvon
