#include "core/kit.h"
#include "users/modules.h"

namespace trelvon {
namespace {

using tables::tenants;

constexpr Option options[] = {
    {"name", "name", restOfLine},
    {"prefix", "prefix"},
};

constexpr char lineFormat[] = "%5s | %10s | %15s | %10s";

std::string tenantCodeCreate(Sql& db, std::string_view code, std::string_view prefix, std::string_view name) {
    const CheckLock record(db, tenants, code);
    if (tenants.has(db, code)) {
        return fmt::format("Tenant Code: {} already exists\n", code);
    }
    if (db.execute("INSERT INTO pbx.m_tenantmaster (code, prefix, name) VALUES ($1, $2, $3)", code, prefix, name) ==
        0) {
        return fmt::format("problem at crerating Tenant code:{}\n", code);
    }
    return fmt::format("Tenant code: {} created successfully\n", code);
}

std::string tenantTable(const Rows& rows, std::string_view whenEmpty) {
    const std::string heading = "Tenant Code Details :\n" + aligned(lineFormat, "SNo", "Code", "Prefix", "Name") + '\n';
    return listing({.entry = lineFormat, .perLine = 1, .heading = heading, .whenEmpty = whenEmpty}, rows) + '\n';
}

std::string tenantCodeRead(Sql& db, std::string_view code) {
    if (isAll(code)) {
        return tenantTable(db.query("SELECT code, prefix, name FROM pbx.m_tenantmaster ORDER BY code"),
                           "tenantcode: No details exists ");
    }
    return tenantTable(db.query("SELECT code, prefix, name FROM pbx.m_tenantmaster WHERE code = $1", code),
                       fmt::format("tenantcode: no details exists for code: {}", code));
}

std::string tenantCodeUpdate(Sql& db, const Option& option, const Words& words) {
    const std::string& code = words[2];
    const std::string value = option.valueIn(words);
    if (!tenants.has(db, code)) {
        return fmt::format("code: {} does not exists as tenantcode\n", code);
    }
    if (!option.store(db, tenants, code, value)) {
        return "error-at tenantcode update\n";
    }
    return fmt::format("{}= {} updated successfully at tenant code: {}\n", words[3], value, code);
}

std::string tenantCodeDelete(Sql& db, std::string_view code) {
    if (!tenants.has(db, code)) {
        return fmt::format("tenant code: {} does not exists\n", code);
    }
    if (!tenants.remove(db, code)) {
        return "error-at tenantcode delete\n";
    }
    return fmt::format("tenant code: {} deleted successfully\n", code);
}

}  // namespace

std::string TenantCode::create(const Words& words) {
    if (words.size() < 5) {
        return "Error-tenantcode command use: tenantcode create 'code' 'prefix' 'name'";
    }
    const Failure failure{
        .log = "Exception at tenantCodeCreate Error: ", .reply = "\n", .verbLog = "Exception at create Error: "};
    return change(failure, [&](Sql& db) { return tenantCodeCreate(db, words[2], words[3], words.rest(4)); });
}

std::string TenantCode::read(const Words& words) {
    if (words.size() < 3) {
        return "Error-tenantcode command use: tenantcode read 'all/code'";
    }
    return show({.log = "Exception tenantCodeRead() Error: ", .reply = "\n"},
                [&](Sql& db) { return tenantCodeRead(db, words[2]); });
}

std::string TenantCode::update(const Words& words) {
    const Option* option = findWord(options, words.orEmpty(3));
    if (words.size() < 5 || !option) {
        return "Error-tenantcode command use: tenantcode update 'code' name/prefix 'value'";
    }
    return change({.log = "Exception at tenantCodeUpdate() Error: ", .reply = "\n"},
                  [&](Sql& db) { return tenantCodeUpdate(db, *option, words); });
}

std::string TenantCode::delete_(const Words& words) {
    if (words.size() < 3) {
        return "Erroe-tenantcode command use: tenantcode delete 'code'";
    }
    return change({.log = "Exception at tenantCodeDelete() Error: ", .reply = "\n"},
                  [&](Sql& db) { return tenantCodeDelete(db, words[2]); });
}

}  // namespace trelvon
