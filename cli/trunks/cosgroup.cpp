#include "core/kit.h"
#include "core/switch_console.h"
#include "trunks/modules.h"

namespace trelvon {
namespace {

using tables::cosGroups;

constexpr char updateUsage[] =
    "error-cosgroup command use: cosgroup update 'groupcode' 'initialdni' 'value'\n"
    "or cosgroup update 'groupcode' 'updatedni' 'value'\n";

constexpr Option options[] = {
    {"initialdni", "initialdestination", restOfLine},
    {"updatedni", "newdestination", restOfLine},
};

constexpr Cell cells[] = {
    {"%5s %2s\t |  ", "Cos Group:", "cosgroup"},
    {"%5s %2s\t |  ", "Initial Destination:", "initialdestination"},
    {"%5s %2s\n", "New Destination:", "newdestination"},
};

std::string GroupwisecosCreate(Sql& db, const Words& words) {
    const std::string& code = words[2];
    const CheckLock record(db, cosGroups, code);
    if (cosGroups.has(db, code)) {
        return fmt::format("cosgroup with code: {} already exists", code);
    }
    if (db.execute("INSERT INTO pbx.cosgroup (cosgroup, initialdestination, newdestination) VALUES ($1, $2, $3)", code,
                   words[3], words[4]) == 0) {
        return "";
    }
    return fmt::format("cosgroup code: {} created successfully", code);
}

std::string GroupwisecosList(Sql& db) {
    const Rows rows =
        db.query("SELECT cosgroup, '(' || initialdestination || '=>' || newdestination || ')' FROM pbx.cosgroup");
    return listing({.entry = "%5s) %s%s", .whenEmpty = "No cosgroup exist \n"}, rows) + '\n';
}

std::string GroupwisecosRead(Sql& db, std::string_view code) {
    const Rows rows = cosGroups.rows(db, code);
    return (rows.empty() ? fmt::format("No cosgroup exist with code:{}\n", code) : report(cells, rows)) + '\n';
}

std::string GroupwisecosUpdate(Sql& db, const Option& option, const Words& words) {
    const std::string value = option.valueIn(words);
    if (!option.store(db, cosGroups, words[2], value)) {
        return fmt::format("Issue at cosgroup update check  if  cosgroup with code: {} exits or not", words[2]);
    }
    return fmt::format("cosgroup {}: {} updated ", words[3], value);
}

std::string GroupwisecosDelete(Sql& db, std::string_view code) {
    return fmt::format("cosgroup with code: {} {}", code, cosGroups.remove(db, code) ? "deleted" : "does not exist");
}

}  // namespace

std::string Groupwisecos::create(const Words& words) {
    if (words.size() < 5) {
        return "error-cosgroup command use: cosgroup create 'groupcode' 'initialdni' 'updatedni'\n";
    }
    std::string reply = change({.log = "Exception at GroupwisecosCreate Error:"},
                               [&](Sql& db) { return GroupwisecosCreate(db, words); });
    if (!istrelvon) {
        reloadUnlessGateway();
    }
    return reply;
}

std::string Groupwisecos::read(const Words& words) {
    if (words.size() < 3) {
        return "error-cosgroup command use: cosgroup read 'groupcode/all'\n";
    }
    return show({.log = "Exception at GroupwisecosRead Error:"},
                [&](Sql& db) { return isAll(words[2]) ? GroupwisecosList(db) : GroupwisecosRead(db, words[2]); });
}

std::string Groupwisecos::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    return change({.log = "Exception at GroupwisecosUpdate Error:"}, [&](Sql& db) {
        const Option* option = findWord(options, words[3]);
        return option ? GroupwisecosUpdate(db, *option, words) : updateUsage;
    });
}

std::string Groupwisecos::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-cosgroup command use: cosgroup delete 'groupcode'";
    }
    return change({.log = "Exception at GroupwisecosDelete Error:"},
                  [&](Sql& db) { return GroupwisecosDelete(db, words[2]); });
}

}  // namespace trelvon
