#include "core/kit.h"
#include "directory/modules.h"
#include "directory/ruled_table.h"

namespace trelvon {
namespace {

constexpr KeyedTable channels{"pbx.m_channelslist", "channelcode"};

constexpr char updateUsage[] =
    "error-channel command use: channel update 'channel-code' channelname 'name/reset'\n"
    "or channel update 'channel-code' channeldisplayname 'name/reset'\n";

constexpr Option options[] = {
    {"channelname", "channelname", resetsTo("")},
    {"channeldisplayname", "channeldisplayname", resetsTo("")},
};

RuledTable display() {
    return {.subject = "Channel",
            .titles = aligned("%7s|%15s|%15s|%15s", "S.No", "Channel Code", "Channel Name", "Channel Display Name"),
            .entry = "%7s|%15s|%15s|%5s"};
}

std::string createChannel(Sql& db, std::string_view code, std::string_view name, std::string_view displayName) {
    const CheckLock record(db, channels, code);
    if (channels.has(db, code)) {
        return fmt::format("Channel having channel code: {} already exists", code);
    }
    if (db.execute("INSERT INTO pbx.m_channelslist (channelcode, channelname, channeldisplayname) VALUES ($1, $2, $3)",
                   code, name, displayName) == 0) {
        return "Issue at channel creation";
    }
    return fmt::format("Channel with channel code: {} created successfully", code);
}

std::string readChannel(Sql& db, std::string_view code) {
    constexpr SqlText all = "SELECT channelcode, channelname, channeldisplayname FROM pbx.m_channelslist";
    const Rows rows =
        isAll(code) ? db.query(all) : db.query(SqlText::compose("{} WHERE channelcode = $1", {all}), code);
    return display().of(rows, code);
}

std::string updateChannel(Sql& db, const Option& option, const Words& words) {
    const std::string& code = words[2];
    if (!option.store(db, channels, code, words[4])) {
        return fmt::format("Issue at channel update check if channel code: {} exists or not", code);
    }
    return fmt::format("{}: {} updated successfully at channel code: {}", words[3], words[4], code);
}

std::string deleteChannel(Sql& db, std::string_view code) {
    if (!channels.remove(db, code)) {
        return fmt::format("Issue at channel delete check wether channel code: {} exists or not", code);
    }
    return fmt::format("channel code: {} deleted", code);
}

}  // namespace

std::string Channel::create(const Words& words) {
    if (words.size() < 5) {
        return "error-channel command use: channel create 'channel-code' 'channel-name' 'channel-displayname'\n";
    }
    return change({.log = "Exception at createChannel Error: "},
                  [&](Sql& db) { return createChannel(db, words[2], words[3], words[4]); });
}

std::string Channel::read(const Words& words) {
    if (words.size() < 3) {
        return "error-channel command use: channel read 'all/channel-code'";
    }
    return show({.log = "Exception at readChannel Error: ", .reply = display().heading()},
                [&](Sql& db) { return readChannel(db, words[2]); });
}

std::string Channel::update(const Words& words) {
    const Option* option = findWord(options, words.orEmpty(3));
    if (words.size() < 5 || !option) {
        return updateUsage;
    }
    return change({.log = "Exception at updateChannel Error: "},
                  [&](Sql& db) { return updateChannel(db, *option, words); });
}

std::string Channel::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-channel command use: channel delete 'channel-code'\n";
    }
    return change({.log = "Exception at deleteChannel Error: "}, [&](Sql& db) { return deleteChannel(db, words[2]); });
}

}  // namespace trelvon
