#include "conference/modules.h"
#include "core/kit.h"
#include "extension/removal.h"

namespace trelvon {
namespace {

constexpr KeyedTable conferences{"pbx.extensions", "extension", "extension_type = 'conference'"};

constexpr char badRange[] = "error-extension number range should be numbric";

constexpr char updateUsage[] =
    "error - invalid command use: conference update 'conf-num' pwd 'new-pwd/reset'\n"
    "or conference update 'conf-num' did 'did-num'\n"
    "or conference update 'conf-num' videoconf 'on/off'\n"
    "or conference update 'conf-num' conferencemode 'audible/mute'\n";

std::string hiddenPin(std::string_view pin) {
    return pin.empty() ? "" : "****";
}

constexpr Cell cells[] = {
    {"%20s %10s\t | ", "conference num:", "extension"},
    {"%14s %5s\n", "password:", "confpwd", shown::through(hiddenPin)},
    {"%20s %10s\t |", "Video Conf:", "videocall", shown::onOrOff},
    {"%15s %5s\n", "did:", "did_number"},
    {"%20s %10s\n\n", "Conference Mode:", "conferencemode", shown::flag("Mute", "Audible")},
};

std::string createConference(Sql& db, std::string_view number, std::string_view pin) {
    NumberClaim claim(db, number);
    if (const auto& kind = claim.inUseAs()) {
        return alreadyInUse(number, *kind) + '\n';
    }
    db.execute("INSERT INTO pbx.extensions (extension, extension_type, confpwd) VALUES ($1, 'conference', $2)", number,
               pin);
    claim.commit();
    return fmt::format("conference ->{} define\n", number);
}

std::string readConference(Sql& db, std::string_view number) {
    constexpr SqlText all =
        "SELECT extension, confpwd, did_number, videocall, conferencemode"
        " FROM pbx.extensions LEFT JOIN pbx.didmapping ON ext_number = extension WHERE extension_type = 'conference'";
    const Rows rows =
        isAll(number) ? db.query(all) : db.query(SqlText::compose("{} AND extension = $1", {all}), number);
    return fmt::format("\n========== Conference detail for: {} =========\n", number) +
           (rows.empty() ? "               No data Exist         \n" : report(cells, rows)) + std::string(48, '=') +
           '\n';
}

std::string deleteConference(Sql& db, std::string_view number) {
    if (!deleteNumberOfKind(db, conferences, number)) {
        return fmt::format("conference: {} not found", number);
    }
    return fmt::format("conference : {} deleted", number);
}

std::string notAvailable(std::string_view number) {
    return fmt::format("conference: {} not available\n", number);
}

std::string updateConferencePin(Sql& db, std::string_view number, const Words& words) {
    if (!conferences.has(db, number)) {
        return notAvailable(number);
    }
    const bool changed = conferences.set(db, number, "confpwd", emptyOnReset(words[4]));
    return fmt::format(" {}conference: {} updated password\n", changed ? "" : "No ", number);
}

std::string updateConferencedid(Sql& db, std::string_view number, const Words& words) {
    const NumberLock lock(db, number);
    if (!conferences.has(db, number)) {
        return notAvailable(number);
    }
    return giveDidAndAnswer(db, number, words[4], number);
}

std::string updateConferenceVideoConf(Sql& db, std::string_view number, const Words& words) {
    if (!conferences.has(db, number)) {
        return notAvailable(number);
    }
    if (!conferences.set(db, number, "videocall", isOn(words[4]))) {
        return fmt::format("conference: {} not updated\n", number);
    }
    return fmt::format("conference: {} video call: {}\n", number, words[4]);
}

std::string updateConferenceMode(Sql& db, std::string_view number, const Words& words) {
    if (!conferences.set(db, number, "conferencemode", words.is(4, "mute"))) {
        return fmt::format("Issue at updating Conference: {0} check if {0} is Conference type extension or not\n",
                           number);
    }
    return fmt::format("Conference: {} {}: {} updated\n", number, words[3], words[4]);
}

bool isMode(std::string_view value) {
    return isOneOf(value, {"audible", "mute"});
}

// Each of these has replies of its own, so a row names a worker and not a column.
struct Setting {
    std::string_view word;
    std::string (*worker)(Sql& db, std::string_view number, const Words& words);
    std::string_view workerName;
    std::string_view failureReply;  // {0} is the number, {1} the value
    std::optional<Check> check;
};

constexpr Setting settings[] = {
    {"pwd", updateConferencePin, "updateConference", "-Err updateConference: {0}\n"},
    {"did", updateConferencedid, "updateConferencedid", "failed : create {0} did {1}\n", Check{isDidWord, didRefusal}},
    {"videoconf", updateConferenceVideoConf, "updateConferenceVideoConf", "\n",
     Check{isOnOrOff, "invalid command use conference update 'conf-num' videoconf 'on/off'"}},
    {"conferencemode", updateConferenceMode, "updateConference", "\n",
     Check{isMode, "invalid command use: conference update 'conf-num' conferencemode 'audible/mute'"}},
};

Failure failureAt(std::string_view workerName, std::string reply) {
    return {.log = fmt::format("Exception at {} Error:", workerName), .reply = std::move(reply)};
}

}  // namespace

std::string conference::create(const Words& words) {
    if (words.size() < 3) {
        return "error - invalid command use: conference create 'conf-num'";
    }
    const Numbers numbers(words[2]);
    if (const auto refusal = numbers.refusal(badRange)) {
        return *refusal;
    }
    return changeEach(numbers, {.log = "Exception at create Error:"}, [&](Sql& db, const std::string& number) {
        return attemptSql(failureAt("createConference", "error creating conference " + number),
                          [&] { return createConference(db, number, _objapp.getDefaultconferencepin()); });
    });
}

std::string conference::read(const Words& words) {
    if (words.size() < 3) {
        return "error - invalid command use: conference read 'conf-num/all'";
    }
    const Numbers numbers(words[2]);
    if (const auto refusal = numbers.refusal(badRange)) {
        return *refusal;
    }
    return showEach(numbers, {.log = "Exception at read Error:"}, [&](Sql& db, const std::string& number) {
        return attemptSql(failureAt("readConference", "-Err reading conference: " + number),
                          [&] { return readConference(db, number); });
    });
}

std::string conference::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    const Numbers numbers(words[2]);
    if (const auto refusal = numbers.refusal(badRange)) {
        return *refusal;
    }
    const Setting* setting = findWord(settings, words[3]);
    if (!setting) {
        return updateUsage;
    }
    if (setting->check && !setting->check->accepts(words[4])) {
        return std::string(setting->check->refusal);
    }
    return changeEach(numbers, {.log = "Exception at update Error:"}, [&](Sql& db, const std::string& number) {
        return attemptSql(
            failureAt(setting->workerName, fmt::format(fmt::runtime(setting->failureReply), number, words[4])),
            [&] { return setting->worker(db, number, words); });
    });
}

std::string conference::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error - invalid command use: conference delete 'conf-num'";
    }
    const Numbers numbers(words[2]);
    if (const auto refusal = numbers.refusal(badRange)) {
        return *refusal;
    }
    return changeEach(numbers, {.log = "Exception at delete Error:"}, [&](Sql& db, const std::string& number) {
        return attemptSql(failureAt("deleteConference", "error deleting conference " + number),
                          [&] { return deleteConference(db, number); });
    });
}

}  // namespace trelvon
