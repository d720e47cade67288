#include "core/kit.h"
#include "units/modules.h"

namespace trelvon {
namespace {

using tables::lineUnits;

constexpr char listHeading[] = "List of Rlu code: \n\n";
constexpr char noUnit[] = "No rlu detail exists";

constexpr Cell cells[] = {
    {"%23s %10s\n", "Ip Address: ", "ipaddress"},
    {"%23s %10s\n", "Virtual Ip: ", "virtualip"},
    {"%20s %10s\n", "CurrentServer Control: ", "ctrlwithcurrentserver", shown::onOrOff},
    {"%23s %10s\n", "Current Status: ", "currentstatus"},
    {"%23s %10s\n", "Rlu Status: ", "rlustatus", shown::onOrOff},
    {"%23s %10s\n", "Mac Id: ", "macid"},
    {"%23s %10s\n", "Location: ", "location"},
    {"%23s %10s\n", "From ip: ", "fromip"},
    {"%23s %10s", "To ip: ", "toip"},
};

std::string rluRead(Sql& db, std::string_view code) {
    if (isAll(code)) {
        return listing({.entry = "%10s) %10s", .heading = listHeading, .whenEmpty = noUnit}, lineUnits.keys(db)) + '\n';
    }
    const Rows rows = lineUnits.rows(db, code);
    return (rows.empty() ? noUnit : report(cells, rows)) + '\n';
}

}  // namespace

std::string RLU::read(const Words& words) {
    if (words.size() < 3) {
        return "error-user command use: rlu read 'all/rlu-code'";
    }
    const Failure failure{.log = "Excption at rluRead Error: ", .reply = isAll(words[2]) ? listHeading : "\n"};
    return show(failure, [&](Sql& db) { return rluRead(db, words[2]); });
}

}  // namespace trelvon
