#include "core/kit.h"
#include "users/modules.h"

namespace trelvon {
namespace {

using tables::companies;
using tables::departments;

constexpr char updateUsage[] =
    "error-department command use: department update 'code' departmentname 'department-name'\n"
    "department update 'code' companycode 'code'\n"
    "department update 'code' floor 'value/reset'\n";

constexpr Option options[] = {
    {"departmentname", "description", restOfLine, Label{"department name"}},
    {"companycode", "companycode", Reference{companies, "company code: {value} does not exists\n"},
     Label{"company code"}},
    {"floor", "floor", restOfLine, resetsTo("")},
};

constexpr Cell cells[] = {
    {"%17s %s\n", "Code: ", "code"},  {"%17s %s", "Company Name: ", "companyname"},
    {"%s(%2s)\n", "", "companycode"}, {"%s %s\n", "Department Name: ", "description"},
    {"%17s %s", "Floor: ", "floor"},
};

std::string noSuchDepartment(std::string_view code) {
    return fmt::format("department code: {} does not exists\n", code);
}

std::string departmentCreate(Sql& db, std::string_view code, std::string_view company, std::string_view name) {
    const CheckLock record(db, departments, code);
    if (const auto existing = departments.get(db, code, "description")) {
        return fmt::format("department code: {} already exists as department name: {}\n", code, *existing);
    }
    if (!companies.has(db, company)) {
        return fmt::format("company code: {} does not exists\n", company);
    }
    if (db.execute("INSERT INTO billing.m_department (code, companycode, description) VALUES ($1, $2, $3)", code,
                   company, name) == 0) {
        return "Error at department create\n";
    }
    return fmt::format("department name: {} created successfully with department code: {}\n", name, code);
}

// Neither display shows a department whose company is gone.
std::string departmentList(Sql& db) {
    const Rows rows =
        db.query("SELECT d.code FROM billing.m_department d JOIN billing.m_company c ON c.code = d.companycode");
    return listing({.entry = "%5s- %s\t", .whenEmpty = "No department details exists"}, rows) + '\n';
}

std::string departmentRead(Sql& db, std::string_view code) {
    const Rows rows = db.query(
        "SELECT d.code, d.description, d.companycode, d.floor, c.description AS companyname"
        " FROM billing.m_department d JOIN billing.m_company c ON c.code = d.companycode WHERE d.code = $1",
        code);
    if (rows.empty()) {
        return fmt::format("No department details exists for code: {}\n", code);
    }
    return report(cells, rows) + '\n';
}

std::string departmentUpdate(Sql& db, std::string_view code, const Option& option, std::string_view value) {
    if (!departments.has(db, code)) {
        return noSuchDepartment(code);
    }
    if (const auto refusal = option.refusalOnExecution(db, value)) {
        return *refusal;
    }
    if (!option.store(db, departments, code, value)) {
        return option.word == "companycode" ? "Error at department update\n" : "Error department update\n";
    }
    return fmt::format("{}: {} updated successfully at department code: {}\n", option.label, value, code);
}

std::string departmentDelete(Sql& db, std::string_view code) {
    if (!departments.has(db, code)) {
        return noSuchDepartment(code);
    }
    if (!departments.remove(db, code)) {
        return "Error at department delete\n";
    }
    return fmt::format("department code: {} deleted successfully\n", code);
}

}  // namespace

std::string Department::create(const Words& words) {
    if (words.size() < 5) {
        return "error-department command use: department create 'code' 'company-code' 'department-name'";
    }
    const Failure failure{
        .log = "Exception at departmentCreate Error: ", .reply = "\n", .verbLog = "Exception at create Error:"};
    return change(failure, [&](Sql& db) { return departmentCreate(db, words[2], words[3], words.rest(4)); });
}

std::string Department::read(const Words& words) {
    if (words.size() < 3) {
        return "error-department command use: department read 'all'/'code'";
    }
    const Failure failure{
        .log = "Exception at departmentRead Error: ", .reply = "\n", .verbLog = "Exception at read Error:"};
    return show(failure, [&](Sql& db) { return isAll(words[2]) ? departmentList(db) : departmentRead(db, words[2]); });
}

std::string Department::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    const Failure failure{
        .log = "Exception at departmentUpdate Error: ", .reply = "\n", .verbLog = "Exception at update Error:"};
    return change(failure, [&](Sql& db) {
        const Option* option = findWord(options, words[3]);
        return option ? departmentUpdate(db, words[2], *option, option->valueIn(words)) : updateUsage;
    });
}

std::string Department::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-department command use: department delete 'code'\n";
    }
    const Failure failure{
        .log = "Exception at departmentDelete Error: ", .reply = "\n", .verbLog = "Exception at delete Error:"};
    return change(failure, [&](Sql& db) { return departmentDelete(db, words[2]); });
}

}  // namespace trelvon
