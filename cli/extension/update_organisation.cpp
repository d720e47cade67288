#include "core/kit.h"
#include "extension/update_replies.h"

// The company, department, designation and tenant that a number belongs to.
namespace trelvon {
namespace {

using tables::extensions;

bool companyHasDepartment(Sql& db, std::string_view company, std::string_view department) {
    return db.exists(
        "SELECT 1 FROM billing.m_company c JOIN billing.m_department d ON d.companycode = c.code"
        " WHERE c.code = $1 AND d.code = $2",
        company, department);
}

// Whether the command's value is a code of that table.
bool isKnown(Update& update, const KeyedTable& table) {
    return update.lookUpOnce([&] { return table.get(update.db, update.value(), "code"); }).has_value();
}

std::string unknownCode(std::string_view kind, std::string_view code) {
    return fmt::format("{} code -> {} does not exists\n", kind, code);
}

std::string storeCode(Update& update, const std::string& number, SqlText column, std::string_view noRowReply) {
    return extensions.set(update.db, number, column, update.value())
               ? fmt::format("{} code -> {} updated successfully at extension= {}\n", column.c_str(), update.value(),
                             number)
               : std::string(noRowReply);
}

std::string clearCode(Update& update, const std::string& number, SqlText column, std::string_view label,
                      std::string_view noRowReply) {
    return extensions.set(update.db, number, column, "")
               ? fmt::format("{} {} at extension= {}\n", label, update.value(), number)
               : std::string(noRowReply);
}

std::string updateExtCompany(Update& update, const std::string& number) {
    return attempt({.log = "Exception at updateExtCompany Error: ", .reply = "\n"}, [&] {
        const std::string& company = update.value();
        if (isReset(company)) {
            return clearCode(update, number, "company", "company code ->", noSuchExtension(number));
        }
        const auto department = extensions.get(update.db, number, "department");
        if (!department) {
            return fmt::format("extension={} does not exists\n", number);
        }
        if (department->empty() && !isKnown(update, tables::companies)) {
            return unknownCode("company", company);
        }
        if (!department->empty() && !companyHasDepartment(update.db, company, *department)) {
            return fmt::format("invalid company code-> {} for department code -> {} at extension={}\n", company,
                               *department, number);
        }
        return storeCode(update, number, "company", "Error at company update\n");
    });
}

std::string updateExtDepartment(Update& update, const std::string& number) {
    return attempt({.log = "Exception at updateExtDepartment Error: ", .reply = "\n"}, [&] {
        const std::string& department = update.value();
        if (isReset(department)) {
            return clearCode(update, number, "department", "department code->", noSuchExtension(number));
        }
        const auto company = extensions.get(update.db, number, "company");
        if (!company) {
            return noSuchExtension(number);
        }
        if (company->empty() && !isKnown(update, tables::departments)) {
            return unknownCode("department", department);
        }
        if (!company->empty() && !companyHasDepartment(update.db, *company, department)) {
            return fmt::format("invalid department code -> {} for company code -> {} at extension= {}\n", department,
                               *company, number);
        }
        return storeCode(update, number, "department", "Error at department code update\n");
    });
}

std::string updateExtDesignation(Update& update, const std::string& number) {
    return attempt({.log = "Exception at updateExtDesignation Error: ", .reply = "\n"}, [&] {
        if (!extensions.has(update.db, number)) {
            return noSuchExtension(number);
        }
        if (isReset(update.value())) {
            return clearCode(update, number, "designation", "designation code ->", "\n");
        }
        return isKnown(update, tables::designations)
                   ? storeCode(update, number, "designation", "Error at designation code update\n")
                   : unknownCode("designation", update.value());
    });
}

std::string updateTenantCode(Update& update, const std::string& number) {
    return attempt({.log = "Exception at updateTenantCode() Error:", .reply = "\n"}, [&] {
        if (!extensions.has(update.db, number)) {
            return noSuchExtension(number);
        }
        const std::string& code = update.value();
        const auto id = update.lookUpOnce([&] { return storedTenant(update.db, code); });
        if (!id) {
            return fmt::format("{}= {} does not exists\n", update.option(), code);
        }
        return extensions.set(update.db, number, "column11", *id) ? optionUpdated(update.option(), code) : noRowChanged;
    });
}

constexpr UpdateOption options[] = {
    {"company", updateExtCompany},
    {"department", updateExtDepartment},
    {"designation", updateExtDesignation},
    {"tenantcode", updateTenantCode},
};

}  // namespace

std::optional<UpdatePlan> planOrganisation(const Words& words) {
    return planFrom(options, words);
}

}  // namespace trelvon
