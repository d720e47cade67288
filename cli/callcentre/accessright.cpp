#include "callcentre/modules.h"
#include "core/kit.h"

namespace trelvon {
namespace {

constexpr KeyedTable machines{"callcenter.m_agentaccessrights", "ipaddress"};

constexpr char badAddress[] = "Enter valid ip address";

constexpr char updateUsage[] =
    "error-accessright command use: accessright update 'ip' available  'on/off'\n"
    "or accessright update 'ip' busy  'on/off'\n"
    "or accessright update 'ip' break  'on/off'\n"
    "or accessright update 'ip' tea  'on/off'\n"
    "or accessright update 'ip' logout  'on/off'\n"
    "or accessright update 'ip' name  'value/reset'\n"
    "or accessright update 'ip' forwardto  'value/reset'\n";

constexpr Check switchWord{isOnOrOff, updateUsage, Check::onExecution};

constexpr Option options[] = {
    {"available", "c1", as::onOff, switchWord},   {"busy", "c2", as::onOff, switchWord},
    {"break", "c3", as::onOff, switchWord},       {"tea", "c4", as::onOff, switchWord},
    {"logout", "c5", as::onOff, switchWord},      {"name", "machinename", restOfLine, resetsTo("")},
    {"forwardto", "farwardcallto", resetsTo("")},
};

constexpr Cell cells[] = {
    {"%15s %20s\t |", "Ipaddress:", "ipaddress"},
    {"%15s %20s\n", "Name:", "machinename"},
    {"%15s %20s\t |", "Forward Callto:", "farwardcallto"},
    {"%15s %20s\n", "Available:", "c1", shown::capitalOnOrOff},
    {"%15s %20s\t |", "Busy:", "c2", shown::capitalOnOrOff},
    {"%15s %20s\n", "Break:", "c3", shown::capitalOnOrOff},
    {"%15s %20s\t |", "Tea:", "c4", shown::capitalOnOrOff},
    {"%15s %20s\n", "LogOut:", "c5", shown::capitalOnOrOff},
};

std::string accessRightCreate(Sql& db, std::string_view address, std::string_view forwardTo, std::string_view name) {
    const CheckLock record(db, machines, address);
    if (machines.has(db, address)) {
        return fmt::format("accessright with ip: {} already exists", address);
    }
    const auto inserted = db.execute(
        "INSERT INTO callcenter.m_agentaccessrights (ipaddress, farwardcallto, machinename, createdby, modifiedon)"
        " VALUES ($1, $2, $3, 'cliadmin', now())",
        address, forwardTo, name);
    return inserted > 0 ? fmt::format("accessright having ip: {} created successfully", address) : "";
}

std::string accessRightRead(Sql& db, std::string_view address) {
    if (isAll(address)) {
        return listing({.entry = "%5s) %s", .whenEmpty = "No accessright exist \n"}, machines.keys(db)) + '\n';
    }
    const Rows rows = machines.rows(db, address);
    return (rows.empty() ? fmt::format("No accessright exist with ip:{}\n", address) : report(cells, rows)) + '\n';
}

std::string accessRightUpdate(Sql& db, const Option& option, const Words& words) {
    const std::string value = option.valueIn(words);
    if (const auto refusal = option.refusalOnExecution(db, value)) {
        return *refusal;
    }
    if (!option.store(db, machines, words[2], value)) {
        return fmt::format("Issue at accessright update check  if  accessright with ip: {} exits or not", words[2]);
    }
    return fmt::format("accessright {}: {} updated ", words[3], value);
}

std::string accessRightDelete(Sql& db, std::string_view address) {
    return fmt::format("accessright with ip: {} {}", address,
                       machines.remove(db, address) ? "deleted" : "does not exist");
}

}  // namespace

std::string AccessRight::create(const Words& words) {
    if (words.size() < 5) {
        return "error-accessright command use: accessright create 'ip' 'forwardto' 'name'\n";
    }
    if (!isValidIP(words[2])) {
        return badAddress;
    }
    const Failure failure{.log = "Exception at accessRightCreate Error:", .verbLog = "Exception at create Error:"};
    return change(failure, [&](Sql& db) { return accessRightCreate(db, words[2], words[3], words.rest(4)); });
}

std::string AccessRight::read(const Words& words) {
    if (words.size() < 3) {
        return "error-accessright command use: accessright read 'ip/all'\n";
    }
    if (!isAll(words[2]) && !isValidIP(words[2])) {
        return badAddress;
    }
    const Failure failure{.log = "Exception at accessRightRead Error:", .verbLog = "Exception at read Error:"};
    return show(failure, [&](Sql& db) { return accessRightRead(db, words[2]); });
}

std::string AccessRight::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    if (!isValidIP(words[2])) {
        return badAddress;
    }
    const Failure failure{.log = "Exception at accessRightUpdate Error:", .verbLog = "Exception at update Error:"};
    return change(failure, [&](Sql& db) {
        const Option* option = findWord(options, words[3]);
        return option ? accessRightUpdate(db, *option, words) : updateUsage;
    });
}

std::string AccessRight::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-accessright command use: accessright delete 'ip'";
    }
    if (!isValidIP(words[2])) {
        return badAddress;
    }
    const Failure failure{.log = "Exception at accessRightDelete Error:", .verbLog = "Exception at delete Error:"};
    return change(failure, [&](Sql& db) { return accessRightDelete(db, words[2]); });
}

}  // namespace trelvon
