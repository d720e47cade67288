#include "conference/modules.h"
#include "core/kit.h"

namespace trelvon {
namespace {

constexpr KeyedTable streamServers{"pbx.rtpstreamserver", "servercode"};

constexpr char updateUsage[] =
    "error-voicestream command use: voicestream update 'code' url  'value/reset'\n"
    "or voicestream update 'code' enable 'on/off'\n"
    "or voicestream update 'code' description  'value/reset'\n";

constexpr Option options[] = {
    {"url", "serverurl", resetsTo("")},
    {"enable", "isenable", as::onOff, Check{isOnOrOff, updateUsage, Check::onExecution}},
    {"description", "description", restOfLine, resetsTo("")},
};

constexpr Cell cells[] = {
    {"%15s %20s\t |", "Server Code:", "servercode"},
    {"%15s %20s\n", "Url:", "serverurl"},
    {"%15s %20s\t |", "Description:", "description"},
    {"%15s %8s\n", "Enabled:", "isenable", shown::onOrOff},
};

std::string voiceStreamCreate(Sql& db, std::string_view code, std::string_view url) {
    const CheckLock record(db, streamServers, code);
    if (streamServers.has(db, code)) {
        return fmt::format("voicestream with code: {} already exists", code);
    }
    const auto added = db.execute(
        "INSERT INTO pbx.rtpstreamserver (servercode, serverurl, createdby, createdon, isenable)"
        " VALUES ($1, $2, 'cliadmin', now(), true)",
        code, url);
    return added > 0 ? fmt::format("voicestream code: {} created successfully", code) : "";
}

std::string voiceStreamRead(Sql& db, std::string_view code) {
    if (isAll(code)) {
        return listing({.entry = "%5s) %s", .whenEmpty = "No voicestream exist \n"}, streamServers.keys(db));
    }
    const Rows rows = streamServers.rows(db, code);
    return rows.empty() ? fmt::format("No voicestream exist with code:{}\n", code) : report(cells, rows);
}

std::string voiceStreamUpdate(Sql& db, const Option& option, const Words& words) {
    const std::string& code = words[2];
    const std::string value = option.valueIn(words);
    if (const auto refusal = option.refusalOnExecution(db, value)) {
        return *refusal;
    }
    if (!option.store(db, streamServers, code, value)) {
        return fmt::format("Issue at voicestream update check  if  voicestream with code: {} exits or not", code);
    }
    return fmt::format("voicestream {}: {} updated ", words[3], value);
}

std::string voiceStreamDelete(Sql& db, std::string_view code) {
    return fmt::format("voicestream with code: {} {}", code,
                       streamServers.remove(db, code) ? "deleted" : "does not exist");
}

}  // namespace

std::string VoiceStream::create(const Words& words) {
    if (words.size() < 4) {
        return "error-voicestream command use: voicestream create 'code' 'url'\n";
    }
    return change({.log = "Exception at voiceStreamCreate Error:"},
                  [&](Sql& db) { return voiceStreamCreate(db, words[2], words[3]); });
}

std::string VoiceStream::read(const Words& words) {
    if (words.size() < 3) {
        return "error-voicestream command use: voicestream read 'code/all'\n";
    }
    return show({.log = "Exception at voiceStreamRead Error:"},
                [&](Sql& db) { return voiceStreamRead(db, words[2]) + '\n'; });
}

std::string VoiceStream::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    return change({.log = "Exception at voiceStreamUpdate Error:"}, [&](Sql& db) {
        const Option* option = findWord(options, words[3]);
        return option ? voiceStreamUpdate(db, *option, words) : updateUsage;
    });
}

std::string VoiceStream::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-voicestream command use: voicestream delete 'code'";
    }
    return change({.log = "Exception at voiceStreamDelete Error:"},
                  [&](Sql& db) { return voiceStreamDelete(db, words[2]); });
}

}  // namespace trelvon
