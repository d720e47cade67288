#include "callcentre/modules.h"
#include "core/kit.h"

namespace trelvon {
namespace {

// What stands before the first quote, the seven operands, and what follows the last quote.
constexpr std::size_t piecesNeeded = 9;

struct Entry {
    std::string operatorCode;
    std::string acdGroup;
    std::string officeExtension;
    std::string name;
    std::string designation;
    std::string email;
    std::string department;
};

Entry entryIn(const Words& words) {
    return {words[1], words[2], words[3], words[4], words[5], words[6], words[7]};
}

std::string ocdirCreate(Sql& db, const Entry& entry) {
    const auto inserted = db.execute(
        "INSERT INTO pbx.m_ocdirectorylist (name, designation, email, department, createdby, officeext, acdgroup,"
        " source) VALUES ($1, $2, $3, $4, $5, $6, $7, 'oc')",
        entry.name, entry.designation, entry.email, entry.department, entry.operatorCode, entry.officeExtension,
        entry.acdGroup);
    return inserted > 0 ? "ocdir created successfully\n" : "problem at ocdir create\n";
}

bool changeEntry(Sql& db, const Entry& entry) {
    return db.execute(
               "UPDATE pbx.m_ocdirectorylist SET name = $1, designation = $2, email = $3, department = $4,"
               " modifiedby = $5, modifiedon = now() WHERE officeext = $6 AND acdgroup = $7 AND source = 'oc'",
               entry.name, entry.designation, entry.email, entry.department, entry.operatorCode, entry.officeExtension,
               entry.acdGroup) > 0;
}

bool recordChange(Sql& db, const Entry& entry) {
    return db.execute(
               "INSERT INTO pbx.t_ocdirectorylisthistory (createdby, name, officeext, designation, email)"
               " VALUES ($1, $2, $3, $4, $5)",
               entry.operatorCode, entry.name, entry.officeExtension, entry.designation, entry.email) > 0;
}

std::string ocdirUpdate(Sql& db, const Entry& entry) {
    Transaction transaction(db);
    if (!changeEntry(db, entry) || !recordChange(db, entry)) {
        return "problem at ocdir update\n";
    }
    transaction.commit();
    return "ocdir update successfully\n";
}

}  // namespace

std::string Ocdir::create(const Words& words) {
    if (words.size() < piecesNeeded) {
        return "error-ocdir command use: ocdir create 'opcode' 'acdgroup' 'office-ext' 'name' 'designation'"
               " 'email' 'department'";
    }
    const Failure failure{
        .log = "Exception at ocdirCreate Error: ", .reply = "\n", .verbLog = "Exception at create Error: "};
    return change(failure, [&](Sql& db) { return ocdirCreate(db, entryIn(words)); });
}

std::string Ocdir::update(const Words& words) {
    if (words.size() < piecesNeeded) {
        return "error-ocdir command use: ocdir update 'opcode' 'acdgroup' 'office-ext' 'name' 'designation'"
               " 'email','department'";
    }
    const Failure failure{.log = "Exception at ocdir Error: ", .reply = "\n", .verbLog = "Exception at update Error: "};
    return change(failure, [&](Sql& db) { return ocdirUpdate(db, entryIn(words)); });
}

}  // namespace trelvon
