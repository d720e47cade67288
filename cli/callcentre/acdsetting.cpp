#include "callcentre/modules.h"
#include "core/kit.h"

namespace trelvon {
namespace {

// Names are stored in upper case.
constexpr KeyedTable acdSettings{"pbx.m_acdsettings", "acd"};

constexpr Cell cells[] = {
    {"%15s %10s\n", "acdgroup: ", "acdgroup"},
    {"%15s %10s\n", "acd: ", "acd"},
    {"%15s %10s\n\n", "allowcallpickup: ", "allowpickupcall", shown::flag("True", "False")},
};

std::string acdsettingCreate(Sql& db, std::string_view group, std::string_view name, bool allowPickup) {
    const CheckLock record(db, acdSettings, name);
    if (acdSettings.has(db, name)) {
        return "acdsetting already exist\n";
    }
    const auto inserted = db.execute(
        "INSERT INTO pbx.m_acdsettings (acdgroup, acd, allowpickupcall) VALUES ($1, $2, $3)", group, name, allowPickup);
    return inserted > 0 ? "acdsetting created successfully\n" : "problem at acdsetting create\n";
}

std::string acdsettingRead(Sql& db, const std::string& name) {
    const std::string text = isAll(name) ? listing({.entry = "%5d- %7s", .heading = "\n"}, acdSettings.keys(db))
                                         : report(cells, acdSettings.rows(db, name));
    return text.empty() ? "No details exists for acdsetting: " + name : text;
}

std::string acdsettingUpdate(Sql& db, std::string_view name, bool allowPickup) {
    if (!acdSettings.has(db, name)) {
        return fmt::format("acdsetting: {} does not exists \n", name);
    }
    if (!acdSettings.set(db, name, "allowpickupcall", allowPickup)) {
        return fmt::format("problem at {} update\n", name);
    }
    return fmt::format("acdsetting updated successfully {}\n", name);
}

std::string acdsettingDelete(Sql& db, std::string_view name) {
    if (!acdSettings.has(db, name)) {
        return fmt::format("acdsetting: {} does not exists\n", name);
    }
    if (!acdSettings.remove(db, name)) {
        return fmt::format("problem at acdsetting: {}\n", name);
    }
    return fmt::format("acdsetting: {}  deleted successfully\n", name);
}

}  // namespace

std::string Acdsetting::create(const Words& words) {
    if (words.size() < 5) {
        return "error-acdsetting command use: acdsetting create 'acdgroup' 'acdname' 'acp('on/off')'";
    }
    if (words.size() > 5) {
        return "error-acdsetting command use: acdsetting create 'acdgroup' 'acdname' 'acp(on/off)'";
    }
    const Failure failure{
        .log = "Exception at acdsettingCreate Error: ", .reply = "\n", .verbLog = "Exception at create Error: "};
    return change(failure, [&](Sql& db) { return acdsettingCreate(db, words[2], toUpper(words[3]), isOn(words[4])); });
}

std::string Acdsetting::read(const Words& words) {
    if (words.size() < 3) {
        return "error-acdsetting command use: acdsetting read 'acdname/all'";
    }
    const Failure failure{.log = "Exceptin at acdsettingRead Error: ", .verbLog = "Exception at read Error: "};
    return show(failure, [&](Sql& db) { return acdsettingRead(db, toUpper(words[2])); });
}

std::string Acdsetting::update(const Words& words) {
    if (words.size() < 5 || !words.is(3, "acp")) {
        return "error-acdsetting command use: acdsetting update 'acdname' acp '(on/off)' \n";
    }
    const Failure failure{
        .log = "Exception at acdsettingUpdate Error: ", .reply = "\n", .verbLog = "Exception at update Error: "};
    return change(failure, [&](Sql& db) { return acdsettingUpdate(db, toUpper(words[2]), isOn(words[4])); });
}

std::string Acdsetting::delete_(const Words& words) {
    if (words.size() != 3) {
        return "error-acdsetting command use: acdsetting delete 'acdname'";
    }
    const Failure failure{
        .log = "Exception acdsetting Error: ", .reply = "\n", .verbLog = "Exception at delete Error: "};
    return change(failure, [&](Sql& db) { return acdsettingDelete(db, toUpper(words[2])); });
}

}  // namespace trelvon
