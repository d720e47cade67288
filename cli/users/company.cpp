#include "core/kit.h"
#include "users/modules.h"

namespace trelvon {
namespace {

using tables::companies;

constexpr char updateForms[] =
    "company update 'code' name 'company-name'\n"
    "or company update 'code' email 'email-id'\n"
    "or company update 'code' address 'company-address'\n";

constexpr Option options[] = {
    {"name", "description"},
    {"email", "email"},
    {"address", "address"},
};

constexpr Cell cells[] = {
    {"%14s %s\n", "Code: ", "code"},
    {"%s %s\n", "Company Name: ", "description"},
    {"%14s %s\n", "Address: ", "address"},
    {"%14s %s", "Email: ", "email"},
};

std::string noSuchCompany(std::string_view code) {
    return fmt::format("company code: {} does not exists\n", code);
}

std::string companyCreate(Sql& db, std::string_view code, std::string_view name) {
    const CheckLock record(db, companies, code);
    if (const auto existing = companies.get(db, code, "description")) {
        return fmt::format("company code: {} already exists as company name: {}\n", code, *existing);
    }
    if (db.execute("INSERT INTO billing.m_company (code, description) VALUES ($1, $2)", code, trim(name)) == 0) {
        return "Error at companyCreate\n";
    }
    return fmt::format("company name: {} created successfully with company code: {}\n", name, code);
}

std::string companyList(Sql& db) {
    return listing({.entry = "%5s- %s\t", .whenEmpty = "No company details exists"}, companies.keys(db)) + '\n';
}

std::string companyRead(Sql& db, std::string_view code) {
    const Rows rows = companies.rows(db, code);
    if (rows.empty()) {
        return fmt::format("No company details exists for code: {}\n", code);
    }
    return report(cells, rows) + '\n';
}

std::string companyUpdate(Sql& db, const Option& option, const Words& words) {
    const std::string& code = words[2];
    const std::string value = words.rest(4);
    if (!companies.has(db, code)) {
        return noSuchCompany(code);
    }
    if (!option.store(db, companies, code, value)) {
        return "Error at company update\n";
    }
    return fmt::format("{}: {} updated successfully at code: {}\n", words[3], value, code);
}

std::string companyDelete(Sql& db, std::string_view code) {
    if (!companies.has(db, code)) {
        return noSuchCompany(code);
    }
    if (!companies.remove(db, code)) {
        return "Error at company delete\n";
    }
    return fmt::format("company code: {} deleted successfully\n", code);
}

}  // namespace

std::string Company::create(const Words& words) {
    if (words.size() < 4) {
        return "error-company command use: company create 'code' 'company-name'";
    }
    const Failure failure{
        .log = "Exception at companyCreate Error: ", .reply = "\n", .verbLog = "Exception at create Error:"};
    return change(failure, [&](Sql& db) { return companyCreate(db, words[2], words.restWithBlank(3)); });
}

std::string Company::read(const Words& words) {
    if (words.size() < 3) {
        return "error-company command use: company read all/'code'";
    }
    const Failure failure{
        .log = "Exception at companyRead Error: ", .reply = "\n", .verbLog = "Exception at read Error"};
    return show(failure, [&](Sql& db) { return isAll(words[2]) ? companyList(db) : companyRead(db, words[2]); });
}

std::string Company::update(const Words& words) {
    if (words.size() < 5) {
        return fmt::format("error-company command use: {}", updateForms);
    }
    const Option* option = findWord(options, words[3]);
    if (!option) {
        return fmt::format("Error-company command use: {}", updateForms);
    }
    const Failure failure{.log = "Exception at companyUpdate Error: ", .reply = "\n", .verbLog = "Exception at update"};
    return change(failure, [&](Sql& db) { return companyUpdate(db, *option, words); });
}

std::string Company::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-company command use: company delete 'code'";
    }
    const Failure failure{
        .log = "Exception at companydelete Error: ", .reply = "\n", .verbLog = "Exception at delete Error: "};
    return change(failure, [&](Sql& db) { return companyDelete(db, words[2]); });
}

}  // namespace trelvon
