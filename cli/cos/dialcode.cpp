#include "core/kit.h"
#include "cos/modules.h"

namespace trelvon {
namespace {

constexpr char updateUsage[] = "Invalid command use: dialcode update 'value/reset' 'intercom/local/std/isd' ";
constexpr char missingClass[] = "Invalid command use: dialcode update 'value' 'intercom/local/std/isd' ";

constexpr Option dialClasses[] = {
    {"intercom", "intercom", Label{"Intercom:"}},
    {"local", "local", Label{"Local:"}},
    {"std", "std", Label{"STD:"}},
    {"isd", "isd", Label{"ISD:"}},
};

// Two first uses at once must not make two rows.
void makeRowIfMissing(Sql& db, SqlText insertion) {
    if (db.exists("SELECT local FROM pbx.m_dialcodelist")) {
        return;
    }
    Transaction transaction(db);
    db.execute("SELECT pg_advisory_xact_lock(hashtext('pbx.m_dialcodelist'))");
    db.execute(SqlText::compose("{} WHERE NOT EXISTS (SELECT FROM pbx.m_dialcodelist)", {insertion}));
    transaction.commit();
}

std::string readDialcode(Sql& db, std::string_view selector) {
    makeRowIfMissing(db, "INSERT INTO pbx.m_dialcodelist (intercom, local, std, isd) SELECT '', '', '', ''");
    std::string text = "Dialcode details\n";
    for (const Row& row : db.query("SELECT intercom, local, std, isd FROM pbx.m_dialcodelist")) {
        text += '\n';
        for (const Option& dialClass : dialClasses) {
            if (selector == "all" || selector == dialClass.word) {
                text += aligned("%10s %5s\n", dialClass.label, row.text(dialClass.column.c_str(), "null"));
            }
        }
    }
    return text;
}

std::string updateDialcode(Sql& db, std::string_view value, const Option& dialClass) {
    makeRowIfMissing(db, "INSERT INTO pbx.m_dialcodelist (local) SELECT ''");
    db.execute(SqlText::compose("UPDATE pbx.m_dialcodelist SET {} = $1", {dialClass.column}), emptyOnReset(value));
    return "dialcode updated ";
}

}  // namespace

std::string dialcode::read(const Words& words) {
    const std::string_view selector = words.orEmpty(2);
    if (selector != "all" && !findWord(dialClasses, selector, Case::exact)) {
        return "invalid command use: dialcode read 'all/intercom/local/std/isd'";
    }
    const Failure failure{.log = "Exception at readDialcode message:",
                          .reply = " Fialed to read dialcode",
                          .verbLog = "Exception at read Error:"};
    return show(failure, [&](Sql& db) { return readDialcode(db, selector); });
}

std::string dialcode::update(const Words& words) {
    if (words.size() < 3) {
        return updateUsage;
    }
    // A missing class word throws, and so gets the verb's own reply.
    return change({.reply = "Failed to update dialcode", .verbLog = "", .verbReply = missingClass}, [&](Sql& db) {
        const Option* dialClass = findWord(dialClasses, words[3], Case::exact);
        return dialClass ? updateDialcode(db, words[2], *dialClass) : updateUsage;
    });
}

}  // namespace trelvon
