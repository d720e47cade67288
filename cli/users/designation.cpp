#include "core/kit.h"
#include "users/modules.h"

namespace trelvon {
namespace {

using tables::designations;

constexpr char updateUsage[] =
    "error-designation command use: designation update 'code' description 'enter-designation'\n"
    "or designation update 'code' active 'on'/'off'\n";

constexpr Option options[] = {
    {"description", "description", restOfLine},
    {"active", "active", as::onOff},
};

constexpr Cell cells[] = {
    {"%15s %5s\n", "Code: ", "code"},
    {"%15s %5s\n", "Designation: ", "description"},
    {"%15s %5s", "Active: ", "active", shown::capitalOnOrOff},
};

std::string noSuchDesignation(std::string_view code) {
    return fmt::format("designation code: {} does not exists\n", code);
}

std::string designationCreate(Sql& db, std::string_view code, std::string_view text) {
    const CheckLock record(db, designations, code);
    if (designations.has(db, code)) {
        return fmt::format("designation code: {} already exists\n", code);
    }
    if (db.execute("INSERT INTO billing.m_designation (code, description) VALUES ($1, $2)", code, text) == 0) {
        return "Error at designation create\n";
    }
    return fmt::format("designation: {} created successfully at code: {}\n", text, code);
}

std::string designationList(Sql& db) {
    return listing({.entry = "%5s- %s\t", .whenEmpty = "No designation details exists"}, designations.keys(db)) + '\n';
}

std::string designationRead(Sql& db, std::string_view code) {
    const Rows rows = designations.rows(db, code);
    return rows.empty() ? noSuchDesignation(code) : report(cells, rows) + '\n';
}

std::string designationUpdate(Sql& db, const Option& option, const Words& words) {
    const std::string& code = words[2];
    const std::string value = option.valueIn(words);
    if (!designations.has(db, code)) {
        return noSuchDesignation(code);
    }
    if (!option.store(db, designations, code, value)) {
        return "Error at designation update\n";
    }
    return fmt::format("{}: {} updated successfully at designation code: {}\n", words[3], value, code);
}

std::string designationDelete(Sql& db, std::string_view code) {
    if (!designations.has(db, code)) {
        return fmt::format("designation code: {} deos not exists\n", code);
    }
    if (!designations.remove(db, code)) {
        return "Error at designation delete\n";
    }
    return fmt::format("designation code: {} deleted successfully\n", code);
}

}  // namespace

std::string Designation::create(const Words& words) {
    if (words.size() < 4) {
        return "error-designation command use: designation create 'code' 'description'";
    }
    const Failure failure{
        .log = "Exception at designationCreate Error: ", .reply = "\n", .verbLog = "Exception at create Error:"};
    return change(failure, [&](Sql& db) { return designationCreate(db, words[2], words.rest(3)); });
}

std::string Designation::read(const Words& words) {
    if (words.size() < 3) {
        return "error-designation command use: designation read 'all'/'code'";
    }
    const Failure failure{
        .log = "Exception at designationRead Error: ", .reply = "\n", .verbLog = "Exception at read Error:"};
    return show(failure,
                [&](Sql& db) { return isAll(words[2]) ? designationList(db) : designationRead(db, words[2]); });
}

std::string Designation::update(const Words& words) {
    if (words.size() < 4) {
        return updateUsage;
    }
    if (words.is(3, "active") && !isOnOrOff(words.orEmpty(4))) {
        return "Error-designation command use: designation update 'code' active 'on'/'off'";
    }
    const Failure failure{
        .log = "Exception at designationUpdate Error: ", .reply = "\n", .verbLog = "Exception at update Error:"};
    return change(failure, [&](Sql& db) {
        const Option* option = findWord(options, words[3]);
        return option ? designationUpdate(db, *option, words) : updateUsage;
    });
}

std::string Designation::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-designation command use: designation delete 'code'\n";
    }
    const Failure failure{
        .log = "Exception at designationDelete Error: ", .reply = "\n", .verbLog = "Exception at delete Error:"};
    return change(failure, [&](Sql& db) { return designationDelete(db, words[2]); });
}

}  // namespace trelvon
