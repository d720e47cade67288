// The compiler must refuse each of these functions but the first.
#include "platform/sql.h"

using trelvon::Sql;
using trelvon::SqlText;

void asParameter(Sql& db, const std::string& operand) {
    db.execute(SqlText::compose("DELETE FROM {} WHERE code = $1", {"billing.m_company"}), operand);
}

void asStatement(Sql& db, const std::string& operand) {
    db.execute("DELETE FROM " + operand);
}

void asPointer(Sql& db, const std::string& operand) {
    db.execute(operand.c_str());
}

void asColumn(Sql& db, const char* operand) {
    db.execute(SqlText::compose("SELECT {} FROM billing.m_company", {operand}));
}
