#include "core/kit.h"
#include "units/modules.h"

namespace trelvon {
namespace {

using tables::lineUnits;

constexpr Cell cells[] = {
    {"%15s %s\n", "Rlu Code: ", "rlucode"},  {"%s %s\n", "Rlu GatewayIp: ", "ipaddress"},
    {"%15s %s\n", "Rlu Ip: ", "virtualip"},  {"%15s %s\n", "Mac Id: ", "macid"},
    {"%15s %s\n", "Location: ", "location"}, {"%15s %s\n", "Rlu Status: ", "rlustatus", shown::onOrOff},
    {"%15s %s\n", "From Ip: ", "fromip"},    {"%15s %s", "To Ip: ", "toip"},
};

std::string noSuchUnit(std::string_view code) {
    return fmt::format("control rlu code: {} does not exists", code);
}

std::string_view emptyWhenNotApplicable(std::string_view address) {
    return address == "na" ? "" : address;
}

std::string controlRluCreate(Sql& db, const Words& words) {
    const std::string& code = words[2];
    const CheckLock record(db, lineUnits, code);
    if (lineUnits.has(db, code)) {
        return fmt::format("control rlu code: {} already exists", code);
    }
    const auto inserted = db.execute(
        "INSERT INTO pbx.m_control_rluserver (rlucode, ipaddress, virtualip, macid, location, rlustatus, fromip, toip)"
        " VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
        code, words[3], words[4], words[5], words[6], isOn(words[7]), emptyWhenNotApplicable(words[8]),
        emptyWhenNotApplicable(words[9]));
    if (inserted == 0) {
        return "Issue at creating control rlu code: " + code;
    }
    return fmt::format("control rlu code: {} created successfully", code);
}

std::string controlRluRead(Sql& db, std::string_view code) {
    if (isAll(code)) {
        return listing({.entry = "%5s- %s\t", .whenEmpty = "No control rlu exists"}, lineUnits.keys(db)) + '\n';
    }
    const Rows rows = lineUnits.rows(db, code);
    return (rows.empty() ? noSuchUnit(code) : report(cells, rows)) + '\n';
}

std::string controlRluDelete(Sql& db, std::string_view code) {
    if (!lineUnits.has(db, code)) {
        return noSuchUnit(code);
    }
    if (!lineUnits.remove(db, code)) {
        return fmt::format("Issue at deleteing control rlu code: {}", code);
    }
    return fmt::format("control rlu code: {} deleted successfully", code);
}

}  // namespace

std::string ControlRlu::create(const Words& words) {
    if (words.size() < 10) {
        return "error-controlrlu command use: controlrlu create 'rlucode' 'rlugatewayip' ''rluip' 'macid' 'location'"
               " 'rlustatus(on/off)' 'fromip' 'toip'";
    }
    if (!isValidIP(words[3])) {
        return "Invalid rlugatewayip: " + words[3];
    }
    if (!isValidIP(words[4])) {
        return "Invalid rluip: " + words[4];
    }
    if (!isOnOrOff(words[7])) {
        return "Value rlustatus should be 'on/off'";
    }
    return change({.log = "Exception at controlRluCreate Error: "},
                  [&](Sql& db) { return controlRluCreate(db, words); });
}

std::string ControlRlu::read(const Words& words) {
    if (words.size() < 3) {
        return "error-controlrlu command use: controlrlu read 'rlucode/all'";
    }
    return show({.log = "Exception at controlRluRead Error: ", .reply = "\n"},
                [&](Sql& db) { return controlRluRead(db, words[2]); });
}

std::string ControlRlu::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-controlrlu command use: controlrlu delete 'rlucode'";
    }
    return change({.log = "Exception at controlRluDelete Error: "},
                  [&](Sql& db) { return controlRluDelete(db, words[2]); });
}

}  // namespace trelvon
