#include "core/service_classes.h"

#include "core/checks.h"
#include "core/display.h"
#include "core/numbering.h"
#include "platform/text.h"

namespace trelvon {
namespace {

std::string noSuchCos(std::string_view code) {
    return fmt::format("No Class of Service:{} available", code);
}

std::string cosNotDeleted(std::string_view code) {
    return fmt::format("Failed delete Class of service :{}", code);
}

std::string listNotStored(std::string_view code) {
    return fmt::format("Issue at Class of service :{0}update check if Class of service:{0} exists or not", code);
}

}  // namespace

std::string createCos(Sql& db, const KeyedTable& classes, std::string_view code) {
    const CheckLock record(db, classes, code);
    if (classes.has(db, code)) {
        return fmt::format("class of service : {} already define", code);
    }
    if (db.execute(SqlText::compose("INSERT INTO {} (cos) VALUES ($1)", {classes.name}), code) == 0) {
        return "";
    }
    return fmt::format("class of service : {} created", code);
}

Failure createCosFailure(std::string_view code) {
    return {.log = fmt::format("Error CreatCos for {} message:", code)};
}

std::string deleteCos(Sql& db, const KeyedTable& classes, std::string_view code) {
    return classes.remove(db, code) ? fmt::format("delete Class of service :{}", code) : cosNotDeleted(code);
}

Failure deleteCosFailure(std::string_view code) {
    return {.log = fmt::format("error deleteCos for {} message:", code), .reply = cosNotDeleted(code)};
}

std::string readCos(Sql& db, const KeyedTable& classes, std::string_view code,
                    const std::function<std::string(const Row&)>& reportOf) {
    const Rows rows = classes.rows(db, code);
    return rows.empty() ? noSuchCos(code) : reportOf(rows.back());
}

Failure readCosFailure(std::string_view code) {
    return {.log = fmt::format("Error readCos for {} message:", code), .reply = noSuchCos(code)};
}

std::string readallCos(Sql& db, const KeyedTable& classes, std::string_view whenEmpty) {
    const auto codes = classes.keys(db);
    if (codes.empty()) {
        return std::string(whenEmpty);
    }
    std::string text = "-:Class of Service:-";
    for (std::size_t index = 0; index < codes.size(); ++index) {
        text += aligned(index % 4 == 0 ? "\n%7s\t" : "%7s\t", codes[index]);
    }
    return text + '\n';
}

std::string cosUpdated(std::string_view code, std::string_view keyword, std::string_view value) {
    return fmt::format("Update Class of service :{} service :{} activation:{}", code, keyword, value);
}

std::string cosNotUpdated(std::string_view code, std::string_view keyword, std::string_view value) {
    return fmt::format("No Update Class of service :{} service:{} activation:{}", code, keyword, value);
}

Failure updateCosFailure(std::string_view code, std::string_view keyword, std::string_view value) {
    return {.log = fmt::format("error updateCos for {} message:", code), .reply = cosNotUpdated(code, keyword, value)};
}

std::string CosList::reset(Sql& db, const KeyedTable& classes, std::string_view code) const {
    if (!classes.set(db, code, column, "")) {
        return listNotStored(code) + '\n';
    }
    return fmt::format("Class of service :{} service :{} update success\n", code, service);
}

std::string CosList::store(Sql& db, const KeyedTable& classes, std::string_view code, std::string_view items) const {
    if (!classes.set(db, code, column, items)) {
        return listNotStored(code) + " \n\n";
    }
    return fmt::format("Class of service :{} service :{}: {} update success \n\n", code, service, items);
}

std::string updateCosSnmpTrap(Sql& db, const KeyedTable& classes, std::string_view code, std::string_view value,
                              std::string_view features) {
    constexpr SqlText column = "snmptrapenabledon";
    if (isReset(value)) {
        return CosList{column, "snmptrap"}.reset(db, classes, code);
    }
    const std::string known = fmt::format(",{},", features);
    for (const std::string& feature : split(value, ',')) {
        if (!value.empty() && !contains(known, ',' + feature + ',')) {
            return "Invalid value passed.i.e. : " + feature;
        }
    }
    return CosList{column, ""}.store(db, classes, code, value);
}

}  // namespace trelvon
