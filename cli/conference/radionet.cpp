#include "conference/modules.h"
#include "core/kit.h"

namespace trelvon {
namespace {

using tables::radioNets;

constexpr Cell cells[] = {
    {"%15s %7s\n", "Code:", "netcode"},
    {"%15s %7s", "Description:", "description"},
};

std::string radioNetCreate(Sql& db, std::string_view code, std::string_view description) {
    const CheckLock record(db, radioNets, code);
    if (radioNets.has(db, code)) {
        return fmt::format("Radionet code: {} already exists", code);
    }
    if (db.execute("INSERT INTO pbx.m_radionetmaster (netcode, description) VALUES ($1, $2)", code, description) == 0) {
        return "Issue at creating Radionet";
    }
    return fmt::format("Radionet code: {} created", code);
}

std::string radioNetRead(Sql& db, std::string_view code) {
    if (isAll(code)) {
        constexpr Listing layout{
            .entry = "%5s) %4s", .heading = "List of RadioNet code: \n", .whenEmpty = "No Radionet code exists"};
        return listing(layout, radioNets.keys(db)) + '\n';
    }
    const Rows rows = radioNets.rows(db, code);
    return rows.empty() ? fmt::format("Radionet code: {} does not exist\n", code) : report(cells, rows) + '\n';
}

std::string radioNetUpdate(Sql& db, std::string_view code, std::string_view optionWord, std::string_view text) {
    if (!radioNets.set(db, code, "description", emptyOnReset(text))) {
        return fmt::format("Issue at Radionet update check if Radionet code: {} exists or not", code);
    }
    return fmt::format("Radionet code: {} {}: {} updated", code, optionWord, text);
}

std::string radioNetDelete(Sql& db, std::string_view code) {
    if (!radioNets.remove(db, code)) {
        return fmt::format("Issue at Radionet delete check if Radionet code: {} exists or not\n", code);
    }
    return fmt::format("Radionet code: {} deleted\n", code);
}

}  // namespace

std::string RadioNet::create(const Words& words) {
    if (words.size() < 4) {
        return "error-radionet command use: radionet create 'code' 'description'\n";
    }
    return change({.log = "Exception at radioNetCreate Error: "},
                  [&](Sql& db) { return radioNetCreate(db, words[2], words.restAsTyped(3)); });
}

std::string RadioNet::read(const Words& words) {
    if (words.size() < 3) {
        return "error-radionet command use: radionet read 'all/code'\n";
    }
    return show({.log = "Exception at radioNetRead Error: ", .reply = "\n"},
                [&](Sql& db) { return radioNetRead(db, words[2]); });
}

std::string RadioNet::update(const Words& words) {
    if (words.size() < 5 || !words.is(3, "description")) {
        return "error-radionet command use: radionet update 'code' description 'value/reset'\n";
    }
    return change({.log = "Exception at radioNetUpdate Error: "},
                  [&](Sql& db) { return radioNetUpdate(db, words[2], words[3], words.restAsTyped(4)); });
}

std::string RadioNet::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-radionet command use: radionet delete 'code'\n";
    }
    return change({.log = "Exception at radioNetDelete Error: ", .reply = "\n"},
                  [&](Sql& db) { return radioNetDelete(db, words[2]); });
}

}  // namespace trelvon
