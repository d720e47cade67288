#include <algorithm>

#include "core/kit.h"
#include "units/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable mediaGateways{"pbx.mediagateway", "id"};

constexpr char typeList[] = "fxo/fxs/pri/e&m/dkt/qlv/te/switch1/odra/switch2/switch3";
constexpr char mask[] = "****";

std::string updateUsage() {
    return fmt::format(
        "error-mediagateway command use: mediagateway update 'id' type 'type-value({})'\n"
        "or  mediagateway update 'id' ip 'ip-address'\n"
        "or  mediagateway update 'id' macaddress 'mac-address'\n"
        "or  mediagateway update 'id' port 'enter-port'\n"
        "or  mediagateway update 'id' url 'enter-url'\n"
        "or  mediagateway update 'id' description 'enter-description'\n"
        "or  mediagateway update 'id' rsu 'on/off'\n"
        "or  mediagateway update 'id' active 'on/off'\n"
        "or  mediagateway update 'id' userid 'value'\n"
        "or  mediagateway update 'id' accessport 'value'\n"
        "or  mediagateway update 'id' password 'value'\n"
        "or  mediagateway update 'id' taillength 'value'/reset\n",
        typeList);
}

// The answer to an unknown option.
std::string optionUsage() {
    return replaceAll(replaceAll(updateUsage(), " userid 'value'", " accessuserid 'id'"), " password ",
                      " accesspassword ");
}

bool isType(std::string_view word) {
    return std::ranges::count(split(typeList, '/'), toLower(word)) > 0;
}

constexpr Check switchWord{isOnOrOff,
                           "error-mediagateway command use:  mediagateway update 'id' rsu 'on/off'\n"
                           "or  mediagateway update 'id' active 'on/off'\n"};
constexpr Check tailLength{isNumeric, "error: taillength value should be numeric only"};

constexpr Option options[] = {
    {"type", "type"},
    {"ip", "ip"},
    {"macaddress", "macaddress"},
    {"port", "noofport"},
    {"url", "url"},
    {"description", "description", restOfLine},
    {"rsu", "isrsu", as::onOff, switchWord},
    {"active", "active", as::onOff, switchWord},
    {"userid", "accessuserid"},
    {"accessport", "accessport"},
    {"password", "accesspassword"},
    {"taillength", "taillength", tailLength, resetsTo("-1")},
};

std::string hiddenPassword(std::string_view stored) {
    return stored.empty() ? "" : mask;
}

constexpr Cell cells[] = {
    {"%12s %10s\t |", "Id : ", "id"},
    {"%15s %10s\n", "Type : ", "type"},
    {"%15s %10s\t |", "Rsu : ", "isrsu", shown::onOrOff},
    {"%15s %10s\n", "Ip Address: ", "ip"},
    {"%15s %10s\t |", "Active : ", "active", shown::onOrOff},
    {"%15s %10s\n", "Description : ", "description"},
    {"%15s %10s\t |", "Ports : ", "noofport"},
    {"%15s %10s\n", "Url : ", "url"},
    {"%15s %10s\t |", "Mac Address : ", "macaddress"},
    {"%15s %10s\n", "Password : ", "accesspassword", shown::through(hiddenPassword)},
    {"%15s %10s\t |", "Access Port : ", "accessport"},
    {"%15s %10s\n", "User Id : ", "accessuserid"},
    {"%15s %10s\n\n", "Tail Length : ", "taillength", shown::number},
};

std::string mediaGatewayCreate(Sql& db, const Words& words) {
    const std::string& type = words[2];
    const std::string& ip = words[3];
    const std::string& mac = words[4];
    const auto inserted = db.execute(
        "INSERT INTO pbx.mediagateway (type, ip, macaddress, description, isrsu, active)"
        " VALUES ($1, $2, $3, $4, $5, true)",
        type, ip, equalsIgnoreCase(mac, "default") ? "" : mac, words[5], isOn(words[6]));
    if (inserted == 0) {
        return "\n";
    }
    return fmt::format("mediagateway: {} ,ip: {} ,macaddress: {} created successfully\n", type, ip, mac);
}

std::string mediaGatewayRead(Sql& db) {
    const Rows rows = db.query("SELECT * FROM pbx.mediagateway");
    std::string text = "Media Gateway Details :";
    for (std::size_t index = 0; index < rows.size(); ++index) {
        text += fmt::format("\n{}) {}", index + 1, report(cells, rows[index]));
    }
    return text + '\n';
}

bool storePassword(Sql& db, int id, std::string_view password) {
    return db.execute("UPDATE pbx.mediagateway SET accesspassword = pbx.fn_converttexttomd5($1) WHERE id = $2",
                      password, id) > 0;
}

std::string mediaGatewayUpdate(Sql& db, const Option& option, const Words& words) {
    const std::string value = option.valueIn(words);
    if (option.word == "type" && !isType(value)) {
        return fmt::format("error-mediagateway command use: mediagateway update 'id' 'type' 'type-value({})'",
                           typeList);
    }
    const int id = toInt(words[2]);
    if (!mediaGateways.has(db, id)) {
        return fmt::format("media gateway does not exists for id: {}\n", words[2]);
    }
    const bool isPassword = option.word == "password";
    const bool changed = isPassword ? storePassword(db, id, value) : option.store(db, mediaGateways, id, value);
    if (!changed) {
        return "\n";
    }
    return fmt::format("media gateway updated as {}: {} at id: {}\n", words[3], isPassword ? mask : value, words[2]);
}

std::string mediaGatewayDelete(Sql& db, std::string_view id) {
    const bool deleted = mediaGateways.remove(db, toInt(id));
    return fmt::format("media gateway {} with id: {}\n", deleted ? "deleted" : "does not exists", id);
}

Failure failureAt(std::string_view workerName) {
    return {.log = fmt::format("Exception {}() Error:", workerName), .reply = "\n"};
}

Failure updateFailure(const Words& words) {
    if (words.is(3, "taillength")) {
        return {.reply = "\n"};
    }
    const bool isAccess = words.isOneOf(3, {"userid", "accessport", "password"});
    return failureAt(isAccess ? "mediaGatewayAccessUpdate" : "mediaGatewayUpdate");
}

}  // namespace

std::string mediaGateway::create(const Words& words) {
    if (words.size() < 7 || !isOnOrOff(words[6])) {
        return fmt::format(
            "error-mediagateway command use: mediagateway create 'type-value({})' 'ip' 'macaddress' 'desciption'"
            " 'rsu-value(on/off)'",
            typeList);
    }
    if (!isType(words[2])) {
        return fmt::format("error-'type': {}", typeList);
    }
    return change(failureAt("mediaGatewayCreate"), [&](Sql& db) { return mediaGatewayCreate(db, words); });
}

std::string mediaGateway::read(const Words& words) {
    if (!words.is(2, "all")) {
        return "error-mediagateway command use: mediagateway read 'all'";
    }
    return show(failureAt("mediaGatewayRead"), mediaGatewayRead);
}

std::string mediaGateway::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage();
    }
    const Option* option = findWord(options, words[3]);
    if (const auto refusal = option ? option->refusalBeforeQueueing(words[4]) : std::nullopt) {
        return *refusal;
    }
    return change(updateFailure(words),
                  [&](Sql& db) { return option ? mediaGatewayUpdate(db, *option, words) : optionUsage(); });
}

std::string mediaGateway::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-mediagateway command use: mediagateway delete 'id'";
    }
    return change({.reply = "\n"}, [&](Sql& db) { return mediaGatewayDelete(db, words[2]); });
}

}  // namespace trelvon
