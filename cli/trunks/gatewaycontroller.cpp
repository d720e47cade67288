#include "core/kit.h"
#include "trunks/modules.h"

namespace trelvon {
namespace {

using tables::gatewayControllers;

constexpr char updateUsage[] =
    "error-gatewaycontroller command use: gatewaycontroller update 'code' description 'desc' \n"
    "or gatewaycontroller update 'code' calllimit 'value/reset' \n"
    "or gatewaycontroller update 'code' rcoc 'on/off' \n";

constexpr Check switchWord{isOnOrOff,
                           "error-gatewaycontroller command use: gatewaycontroller update 'code' rcoc 'on/off'\n"};

constexpr Option options[] = {
    {"description", "description"},
    {"calllimit", "channellimit", as::integer, resetsTo("0")},
    {"rcoc", "rcoc", as::onOff, switchWord},
};

constexpr Cell cells[] = {
    {"%15s %10s\n", "Gateway Controller: ", "gatewaycode"},
    {"%20s %10s\t |", "Call limit: ", "channellimit"},
    {"%15s %10s\n", "Description: ", "description"},
    {"%20s %10s\n\n", "Rcoc: ", "rcoc", shown::onOrOff},
};

std::string gatewaycontrollerCreate(Sql& db, const Words& words) {
    const CheckLock record(db, gatewayControllers, words[2]);
    if (gatewayControllers.has(db, words[2])) {
        return "gatewaycontroller already exist\n";
    }
    const auto inserted =
        db.execute("INSERT INTO pbx.m_gatewaycontroller (gatewaycode, description, channellimit) VALUES ($1, $2, $3)",
                   words[2], words[3], toInt(words[4]));
    return inserted > 0 ? "gatewaycontroller created successfully\n" : "problem at gatewaycontroller create\n";
}

std::string gatewaycontrollerRead(Sql& db, const std::string& code) {
    const std::string none = "No details exists for gatewaycontroller: " + code;
    if (isAll(code)) {
        return listing({.entry = "%5d- %7s", .heading = "\n", .whenEmpty = none}, gatewayControllers.keys(db));
    }
    const Rows rows = gatewayControllers.rows(db, code);
    return rows.empty() ? none : report(cells, rows);
}

std::string gatewaycontrollerUpdate(Sql& db, std::string_view code, const Option& option, std::string_view value) {
    if (!gatewayControllers.has(db, code)) {
        return fmt::format("gatewaycontroller: {} does not exists \n", code);
    }
    if (!option.store(db, gatewayControllers, code, value)) {
        return fmt::format("problem at {} update\n", code);
    }
    return fmt::format("gatewaycontroller updated successfully {}\n", code);
}

std::string gatewaycontrollerDelete(Sql& db, std::string_view code) {
    if (!gatewayControllers.has(db, code)) {
        return fmt::format("gatewaycontroller: {} does not exists\n", code);
    }
    if (!gatewayControllers.remove(db, code)) {
        return fmt::format("problem at acdsetting: {}\n", code);
    }
    return fmt::format("gatewaycontroller: {}  deleted successfully\n", code);
}

}  // namespace

std::string gatewaycontroller::create(const Words& words) {
    if (words.size() < 5) {
        return "error-gatewaycontroller command use: gatewaycontroller create 'code' 'desc' 'calllimit'";
    }
    return change({.log = "Exception at gatewaycontrollerCreate Error: ", .reply = "\n"},
                  [&](Sql& db) { return gatewaycontrollerCreate(db, words); });
}

std::string gatewaycontroller::read(const Words& words) {
    if (words.size() < 3) {
        return "error-gatewaycontroller command use: gatewaycontroller read 'code/all'";
    }
    return show({.log = "Exceptin at gatewaycontrollerRead Error: "},
                [&](Sql& db) { return gatewaycontrollerRead(db, words[2]); });
}

std::string gatewaycontroller::update(const Words& words) {
    const Option* option = findWord(options, words.orEmpty(3));
    if (words.size() < 5 || !option) {
        return updateUsage;
    }
    if (const auto refusal = option->refusalBeforeQueueing(words[4])) {
        return *refusal;
    }
    return change({.log = "Exception at gatewaycontrollerUpdate Error: ", .reply = "\n"},
                  [&](Sql& db) { return gatewaycontrollerUpdate(db, words[2], *option, words[4]); });
}

std::string gatewaycontroller::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-gatewaycontroller command use: gatewaycontroller delete 'code'";
    }
    return change({.log = "Exception gatewaycontroller Error: ", .reply = "\n"},
                  [&](Sql& db) { return gatewaycontrollerDelete(db, words[2]); });
}

}  // namespace trelvon
