#include "core/kit.h"
#include "units/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable parameters{"pbx.m_customgatewayparam", "commandid", "true", "$1::integer"};

constexpr char updateUsage[] =
    "error-gwcustomdata command use: gwcustomdata update 'id' gwcode 'enter-code'\n"
    "or gwcustomdata update 'id' app 'enter-value'\n"
    "or gwcustomdata update 'id' data 'enter-data'\n";

constexpr Option textOptions[] = {
    {"app", "app", restOfLine},
    {"data", "data", restOfLine},
};

struct Texts {
    std::string app;
    std::string data;
};

// From word 4 on: app [WORD...] data WORD...
std::optional<Texts> textsIn(const Words& words) {
    std::string app;
    std::size_t index = 5;
    for (; index < words.size() && !words.is(index, "data"); ++index) {
        app += words[index] + ' ';
    }
    const std::string data = words.rest(index + 1);
    if (!words.is(4, "app") || data.empty()) {
        return std::nullopt;
    }
    return Texts{trim(app), data};
}

std::string noSuchGateway(std::string_view code) {
    return fmt::format("Invalid gwcode: {}\n", code);
}

std::string noSuchParameter(std::string_view id) {
    return fmt::format("gwcustomdata does not exists for id -> {}\n", id);
}

std::string gwCustomCreate(Sql& db, std::string_view id, std::string_view gateway, const Texts& texts) {
    const CheckLock record(db, parameters, id);
    if (parameters.has(db, id)) {
        return fmt::format("id -> {} already exists as gwcustomdata\n", id);
    }
    if (!tables::gateways.has(db, gateway)) {
        return noSuchGateway(gateway);
    }
    const auto inserted = db.execute(
        "INSERT INTO pbx.m_customgatewayparam (createdby, gwcode, commandid, app, data) VALUES ('cmd', $1, $2, $3, $4)",
        gateway, id, texts.app, texts.data);
    if (inserted == 0) {
        return "Error at gwcustomdata create\n";
    }
    return fmt::format("gwcustomdata created successfully with  id -> {}\n", id);
}

std::string gwCustomRead(Sql& db, std::string_view gateway) {
    const std::string none = fmt::format("gwcustomdata does not exists for gw-code: {}\n", gateway);
    if (isAll(gateway)) {
        const Rows rows = db.query("SELECT coalesce(commandid, 0), gwcode FROM pbx.m_customgatewayparam");
        return rows.empty() ? none : listing({.entry = "%5s-    Id: %s(%s)\t"}, rows) + '\n';
    }
    constexpr Listing details{.entry = "%5s-  Id:  %s\t|Gw-Code:  %s\t|App:  %10s\t |Data:  %5s", .perLine = 1};
    const Rows rows = db.query(
        "SELECT coalesce(commandid, 0), gwcode, app, data FROM pbx.m_customgatewayparam WHERE gwcode = $1", gateway);
    return rows.empty() ? none : listing(details, rows) + "\n\n";
}

std::string gwCustomUpdateGwcode(Sql& db, std::string_view id, std::string_view gateway) {
    if (!tables::gateways.has(db, gateway)) {
        return noSuchGateway(gateway);
    }
    if (!parameters.has(db, id)) {
        return fmt::format("id -> {} does not exists for gwcustomdata\n", id);
    }
    if (!parameters.set(db, id, "gwcode", gateway)) {
        return "Error at gwcode update for gwcustomdata\n";
    }
    return fmt::format("gwcustomdata updated successfully for gwcode: {} at id -> {}\n", gateway, id);
}

std::string gwCustomUpdate(Sql& db, const Option& option, const Words& words) {
    const std::string& id = words[2];
    const std::string value = option.valueIn(words);
    if (!parameters.has(db, id)) {
        return noSuchParameter(id);
    }
    if (!option.store(db, parameters, id, value)) {
        return "Error at gwcustomdata update \n";
    }
    return fmt::format("gwcustomdata updated successfully for {} : {} at id -> {}\n", words[3], value, id);
}

std::string gwCustomDelete(Sql& db, std::string_view id) {
    if (!parameters.remove(db, id)) {
        return noSuchParameter(id);
    }
    return fmt::format("gwcustomdata deleted successfully for id -> {}\n", id);
}

}  // namespace

std::string GwcustomData::create(const Words& words) {
    if (words.size() < 6) {
        return "error-gwcustomdata command use: gwcustomdata create 'id' 'gw-code' app 'enter-app' data 'enter-data'";
    }
    return change({.log = "Exception at gwCustomCreate Error: ", .reply = "\n"}, [&](Sql& db) {
        const auto texts = textsIn(words);
        return texts ? gwCustomCreate(db, words[2], words[3], *texts)
                     : "error-gwcustomdata command use: gwcustomdata create 'id' 'gw-code' 'app' data 'enter-data'";
    });
}

std::string GwcustomData::read(const Words& words) {
    if (words.size() < 3) {
        return "error-gwcustomdata command use: gwcustomdata read 'all/gw-code'";
    }
    return show({.log = "Exception at gwCustomRead Error: ", .reply = "\n"},
                [&](Sql& db) { return gwCustomRead(db, words[2]); });
}

std::string GwcustomData::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    if (words.is(3, "gwcode")) {
        return change({.log = "Exception at gwCustomUpdateGwcode  Error:", .reply = "\n"},
                      [&](Sql& db) { return gwCustomUpdateGwcode(db, words[2], words[4]); });
    }
    return change({.log = "Exception at gwCustomUpdate Error: ", .reply = "\n"}, [&](Sql& db) {
        const Option* option = findWord(textOptions, words[3]);
        return option ? gwCustomUpdate(db, *option, words) : updateUsage;
    });
}

std::string GwcustomData::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-gwcustomdata command use: gwcustomdata delete 'id'";
    }
    return change({.log = "Exception at gwCustomDelete Error:", .reply = "\n"},
                  [&](Sql& db) { return gwCustomDelete(db, words[2]); });
}

}  // namespace trelvon
