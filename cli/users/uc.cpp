#include "extension/removal.h"
#include "users/accounts.h"
#include "users/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable ucAccounts{"pbx.extensions", "extension", "extension_type = 'uc'"};

constexpr char updateUsage[] =
    "error-uc command use: uc update 'uc-id' xmppid 'id'\n"
    "or uc update 'uc-id' xmpppwd 'password'\n"
    "or uc update 'uc-id' assignuser 'user'";

constexpr Option options[] = {
    {"xmppid", "xmppid"},
    {"xmpppwd", "xmpppassword"},
    {"assignuser", "assigneduser"},
};

constexpr char lineFormat[] = "%10s|%10s   |%10s   |%10s\n";

std::string heading() {
    return aligned(lineFormat, "UC ID", "XMPP ID", "XMPP PWD", "ASSIGNED USER");
}

std::string ucCreate(Sql& db, std::string_view id, std::string_view xmppId, std::string_view password) {
    NumberClaim claim(db, id);
    if (const auto& kind = claim.inUseAs()) {
        return fmt::format("{}: already exists as type: {}\n", id, *kind);
    }
    if (db.execute("INSERT INTO pbx.extensions (extension, xmppid, xmpppassword, extension_type)"
                   " VALUES ($1, $2, $3, 'uc')",
                   id, xmppId, password) == 0) {
        return "\n";
    }
    claim.commit();
    return fmt::format("uc: {} created with xmpp-id: {}\n", id, xmppId);
}

std::string ucRead(Sql& db, std::string_view id) {
    constexpr SqlText all =
        "SELECT extension, xmppid, CASE WHEN xmpppassword IS NOT NULL THEN '****' END, assigneduser"
        " FROM pbx.extensions WHERE extension_type = 'uc'";
    std::string lines;
    for (const Row& row : isAll(id) ? db.query(all) : db.query(SqlText::compose("{} AND extension = $1", {all}), id)) {
        lines += alignedFields(lineFormat, row.texts());
    }
    return lines.empty() ? "no uc details exists\n" : heading() + lines;
}

bool copyCredentials(Sql& db, std::string_view dbName, const Row& account) {
    const std::string login = account.text("assigneduser");
    if (db.execute("UPDATE users.m_users SET xmppid = $1, xmppkey = $2 WHERE loginid = $3", account.text("xmppid"),
                   account.text("xmpppassword"), login) == 0) {
        return false;
    }
    objlog.debug("update users data at {} db for {} with xmppid:{}", dbName, login, account.text("xmppid"));
    return true;
}

// Only the main database's copy decides the answer. The account's lock is held on the main database, so the copy in
// the application database is committed only while that lock is known held: a later change of the account, which
// comes after this one in the main database, comes after it there too.
bool userUpdateinfo(Sql& db, Sql& apps, const NumberLock& lock, const Row& account) {
    if (account.text("assigneduser").empty()) {
        return false;
    }
    bool copied = false;
    bestEffort("Exception at ucserUpdateinfo() Error:", [&] {
        Transaction transaction(apps);
        copyCredentials(apps, "tavroapp", account);
        lock.commitWhileHeld(transaction);
        copied = copyCredentials(db, "switch", account);
    });
    return copied;
}

std::string ucUpdate(Sql& db, const Option& option, const Words& words) {
    const std::string& id = words[2];
    const std::string& value = words[4];
    const bool assigns = option.word == "assignuser";
    // The account's row and its copies in the other databases change together.
    const NumberLock lock(db, id);
    if (!ucAccounts.has(db, id)) {
        return fmt::format("uc: {} does not exists\n", id);
    }
    Sql apps = appConfig::getInstance().gettavroAppsConnection();
    if (assigns && !accountCopies.has(apps, value)) {
        return fmt::format("assignuser: {} does not exists\n", value);
    }
    const SqlText statement = SqlText::compose(
        "UPDATE pbx.extensions SET {} = $1 WHERE extension = $2 RETURNING xmppid, xmpppassword, assigneduser",
        {option.column});
    const Rows changed = db.query(statement, value, id);
    if (changed.empty()) {
        return "\n";
    }
    if (!userUpdateinfo(db, apps, lock, changed.back())) {
        objlog.debug("Could not update switch/tavroapp db");
    }
    return fmt::format("uc: {} update {}{} successfully\n", id, words[3], assigns ? ": " + value : "");
}

// Whether the number is a uc account is known under its lock, from the delete.
std::string ucDelete(Sql& db, std::string_view id) {
    if (!deleteNumberOfKind(db, ucAccounts, id)) {
        return fmt::format("uc: {} does not exist as type uc\n", id);
    }
    return fmt::format("uc: {} deleted successfully\n", id);
}

}  // namespace

std::string Uc::create(const Words& words) {
    if (words.size() < 5 || words[2].empty() || words[3].empty() || words[4].empty()) {
        return "error-uc command use: uc create 'uc-id' 'xmpp-id' 'xmpp-password'";
    }
    return change({.log = "Exception ucCreate() Error:", .reply = "\n"},
                  [&](Sql& db) { return ucCreate(db, words[2], words[3], words[4]); });
}

std::string Uc::read(const Words& words) {
    if (words.size() < 3) {
        return "error-uc command use: uc read 'all/uc-id'";
    }
    return show({.log = "Exception ucRead() Error:", .reply = heading()},
                [&](Sql& db) { return ucRead(db, words[2]); });
}

std::string Uc::update(const Words& words) {
    const Option* option = findWord(options, words.orEmpty(3));
    if (!option || words.orEmpty(4).empty()) {
        return updateUsage;
    }
    return change({.log = "Exception ucUpdate() Error:", .reply = "\n"},
                  [&](Sql& db) { return ucUpdate(db, *option, words); });
}

std::string Uc::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-uc command use: uc delete 'uc-id'";
    }
    return change({.log = "Exception ucDelete() Error:", .reply = "\n"},
                  [&](Sql& db) { return ucDelete(db, words[2]); });
}

}  // namespace trelvon
