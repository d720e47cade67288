#include "core/kit.h"
#include "directory/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable contacts{"pbx.m_vipmaster", "officeext"};

// Where the quoted operands stand among the pieces of the line.
enum Piece { contactNumber = 1, contactName = 2, department = 5, lastOperand = 11 };

std::string usageOf(std::string_view verb) {
    return fmt::format(
        "error-companydirectory command use: companydirectory {} 'contactno' 'name' 'alternatenumber' 'designation'"
        " 'department' 'gender' 'star' 'email' 'address1' 'address2' 'address3'",
        verb);
}

// The split at quotes loses an empty operand and makes an operand of a wider gap. Either would move every later value
// to another column, and only the line as typed still shows it.
bool hasEveryOperandInPlace(const Words& pieces) {
    const auto typed = splitKeepingEmpty(pieces.line(), '"');
    for (std::size_t operand = 1; operand + 2 < typed.size(); operand += 2) {
        if (typed[operand].empty() || typed[operand + 1] != " ") {
            return false;
        }
    }
    return pieces.size() > lastOperand;
}

bool isNullWord(std::string_view typed) {
    return equalsIgnoreCase(typed, "null");
}

SqlValue valueOrNull(std::string_view typed) {
    return isNullWord(typed) ? SqlValue(std::nullopt) : SqlValue(typed);
}

// False when no row was written. The statement's $1 to $11 are the operands in their order.
bool writeContact(Sql& db, SqlText statement, const Words& pieces, const SqlValue& name,
                  const SqlValue& storedDepartment) {
    std::vector<SqlValue> values{pieces[contactNumber], name};
    for (std::size_t piece = contactName + 1; piece <= lastOperand; ++piece) {
        values.push_back(piece == department ? storedDepartment : valueOrNull(pieces[piece]));
    }
    return db.run(statement, values).changed > 0;
}

std::string withoutWhitespace(std::string text) {
    std::erase_if(text, [](char character) { return contains(" \t\n\v\f\r", {&character, 1}); });
    return text;
}

std::optional<std::string> storedDepartmentCode(Sql& db, std::string_view code) {
    return db.value("SELECT code FROM billing.m_department WHERE lower(code) = lower($1)", code);
}

// The code of the department of that name, which is added when there is none. From the look-up to the insert under
// the lock of the codes that differ from it only in case, which the look-up takes as one, and the department's own,
// which `department create` takes for its check: so two contacts, or a contact and a department of the code, end as
// one after the other, with one department.
SqlValue ensureDepartment(Sql& db, const std::string& name) {
    if (name.empty() || isNullWord(name)) {
        return std::nullopt;
    }
    const std::string code = withoutWhitespace(name);
    const CheckLock anyCase(db, "billing.m_department.lower(code)", "lower($1)", code);
    const CheckLock department(db, tables::departments, code);
    auto stored = storedDepartmentCode(db, name);
    if (!stored && code != name) {
        stored = storedDepartmentCode(db, code);
    }
    if (!stored) {
        db.execute("INSERT INTO billing.m_department (description, code) VALUES ($1, $2)", name, code);
    }
    return stored.value_or(code);
}

std::string companyDirectoryCreate(Sql& db, const Words& pieces) {
    constexpr SqlText insert =
        "INSERT INTO pbx.m_vipmaster (officeext, name, alternatenumber, designation, department, gender, phone, email,"
        " address1, address2, address3) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)";
    const std::string& number = pieces[contactNumber];
    const CheckLock record(db, contacts, number);
    if (contacts.has(db, number)) {
        return fmt::format("company directory for Contact No. : {} already exists\n", number);
    }
    if (!writeContact(db, insert, pieces, pieces[contactName], ensureDepartment(db, trim(pieces[department])))) {
        return "\n";
    }
    return fmt::format("company directory with contact no. : {} created\n", number);
}

std::string companyDirectoryUpdate(Sql& db, const Words& pieces) {
    constexpr SqlText update =
        "UPDATE pbx.m_vipmaster SET name = $2, alternatenumber = $3, designation = $4, department = $5, gender = $6,"
        " phone = $7, email = $8, address1 = $9, address2 = $10, address3 = $11 WHERE officeext = $1";
    const std::string& number = pieces[contactNumber];
    if (!writeContact(db, update, pieces, valueOrNull(pieces[contactName]), valueOrNull(trim(pieces[department])))) {
        return fmt::format("Unable to update company directory with contact no. :{} check if it exists or not\n",
                           number);
    }
    return fmt::format("company directory with contact no. :{} Updated successfully\n", number);
}

std::string companyDirectoryDelete(Sql& db, std::string_view number) {
    return fmt::format("companydirectory with contact no. : {} {}", number,
                       contacts.remove(db, number) ? "deleted" : "does not exist");
}

}  // namespace

std::string CompanyDirectory::create(const Words& words) {
    if (!hasEveryOperandInPlace(words)) {
        return usageOf("create");
    }
    return change({.log = "Exception at companyDirectoryCreate Error: ", .reply = "\n"},
                  [&](Sql& db) { return companyDirectoryCreate(db, words); });
}

std::string CompanyDirectory::update(const Words& words) {
    if (!hasEveryOperandInPlace(words)) {
        return usageOf("update");
    }
    return change({.log = "Exception at companyDirectoryUpdate Error: ", .reply = "\n"},
                  [&](Sql& db) { return companyDirectoryUpdate(db, words); });
}

std::string CompanyDirectory::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-companydirectory command use: companydirectory delete 'contactno'";
    }
    return change({.log = "Exception at companyDirectoryDelete Error:"},
                  [&](Sql& db) { return companyDirectoryDelete(db, words[contactNumber]); });
}

}  // namespace trelvon
