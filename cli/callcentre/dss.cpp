#include "callcentre/modules.h"
#include "core/kit.h"

namespace trelvon {
namespace {

constexpr KeyedTable phones{"pbx.extensions", "extension", "extension_type = 'phone'"};

constexpr char createUsage[] =
    "error-dss command use: dss create 'ext-num' 'dss-key' blf 'code' 'account' 'ext-code' \n";

constexpr char updateUsage[] =
    "error-dss command use: dss update 'ext-num' 'dss-key' dsstype 'type blf'\n"
    "or dss update 'ext-num' 'dss-key' code 'code/reset'\n"
    "or dss update 'ext-num' 'dss-key' extcode 'ext-code/reset'\n";

constexpr char badKey[] = "Error: dss-key should be in the range of 1 to 4\n";

// The only type of key on offer.
constexpr int busyLamp = 16;

bool isBusyLamp(std::string_view typed) {
    return equalsIgnoreCase(typed, "blf");
}

SqlValue asKeyType(std::string_view /*typed*/) {
    return busyLamp;
}

std::string shownKeyType(std::string_view stored) {
    return parseInt(stored) == busyLamp ? "BLF" : "";
}

// Throws for a word that is no number.
bool isKey(std::string_view typed) {
    return toInt(typed) >= 1 && toInt(typed) <= 4;
}

constexpr Option options[] = {
    {"dsstype", "type", asKeyType, Check{isBusyLamp, updateUsage, Check::onExecution}},
    {"code", "param1", resetsTo("")},
    {"extcode", "param3", resetsTo("")},
};

constexpr Cell cells[] = {
    {"%10s %5s\t |", "Extension:", "extension"},
    {"%10s %5s\n", "Dss Key:", "key", shown::number},
    {"%10s %5s\t |", "Ext Code:", "param3"},
    {"%10s %5s\n", "Code:", "param1"},
    {"%10s %5s\t |", "Dss Type:", "type", shown::through(shownKeyType)},
    {"%10s %5s", "Account:", "param2"},
};

Rows keyRows(Sql& db, std::string_view extension, std::string_view key) {
    return db.query("SELECT * FROM pbx.m_extensiondss WHERE extension = $1 AND key = $2", extension, key);
}

std::string noSuchKey(std::string_view verb, std::string_view extension, std::string_view key) {
    return fmt::format("Issue at Dss {} check if extension = {} with DssKey = {} exists or not\n", verb, extension,
                       key);
}

std::string createDss(Sql& db, const Words& words) {
    constexpr SqlText insert =
        "INSERT INTO pbx.m_extensiondss (extension, key, type, param1, param2, param3) VALUES ($1, $2, $3, $4, $5, $6)";
    constexpr SqlText replace =
        "UPDATE pbx.m_extensiondss SET type = $3, param1 = $4, param2 = $5, param3 = $6"
        " WHERE extension = $1 AND key = $2";
    const std::string& extension = words[2];
    const std::string& key = words[3];
    if (!phones.has(db, extension)) {
        return fmt::format("Extension = {} does not exists as phone type\n", extension);
    }
    // The key as the integer column reads it, so that 5 and 05 are one key: from the look-up to the insert that
    // stands on it, no second create of the key comes between.
    const CheckLock record(db, "pbx.m_extensiondss.extension,key", fmt::format("{}\n{}", extension, toInt(key)));
    if (db.execute(keyRows(db, extension, key).empty() ? insert : replace, extension, key, busyLamp, words[5], words[6],
                   words.is(7, "NA") ? "" : words[7]) == 0) {
        return "Issue at Dss create\n";
    }
    return fmt::format("Dss created for extension = {} with DssKey = {}\n", extension, key);
}

std::string listDss(Sql& db) {
    const Listing layout{
        .entry = "%5s) %4s (DssKey: %s)", .heading = "List of all Dss with DssKey: \n", .whenEmpty = "No Dss exists"};
    return listing(layout, db.query("SELECT extension, key FROM pbx.m_extensiondss")) + '\n';
}

std::string readDss(Sql& db, std::string_view extension, std::string_view key) {
    const Rows rows = keyRows(db, extension, key);
    if (rows.empty()) {
        return fmt::format("Dss for extension = {} with dssKey = {} does not exist\n", extension, key);
    }
    return report(cells, rows) + '\n';
}

std::string updateDss(Sql& db, const Words& words) {
    const Option* option = findWord(options, words[4]);
    if (!option) {
        return updateUsage;
    }
    const std::string& value = words[5];
    if (const auto refusal = option->refusalOnExecution(db, value)) {
        return *refusal;
    }
    const SqlText statement =
        SqlText::compose("UPDATE pbx.m_extensiondss SET {} = $1 WHERE extension = $2 AND key = $3", {option->column});
    if (db.execute(statement, option->stored(value), words[2], words[3]) == 0) {
        return noSuchKey("update", words[2], words[3]);
    }
    return fmt::format("{} = {} updated for Dss with extension = {} and DssKey = {}\n", words[4],
                       option->word == "dsstype" ? "blf" : value, words[2], words[3]);
}

std::string deleteDss(Sql& db, std::string_view extension, std::string_view key) {
    if (db.execute("DELETE FROM pbx.m_extensiondss WHERE extension = $1 AND key = $2", extension, key) == 0) {
        return noSuchKey("delete", extension, key);
    }
    return fmt::format("Dss deleted for extension = {} with DssKey = {}\n", extension, key);
}

}  // namespace

std::string Dss::create(const Words& words) {
    if (words.size() < 8) {
        return createUsage;
    }
    const Failure failure{
        .log = "Exception at createDss Error: ", .reply = "\n", .verbLog = "Exception at Create Error: "};
    return attempt(failure, [&] {
        if (const int account = toInt(words[6]); !isKey(words[3]) || account != 1) {
            return fmt::format("{}or value of account should be 1 \n", badKey);
        }
        return change(failure, [&](Sql& db) { return isBusyLamp(words[4]) ? createDss(db, words) : createUsage; });
    });
}

std::string Dss::read(const Words& words) {
    if (words.size() < 3 || words.size() > 4) {
        return "error-dss command use: dss read 'ext-num' 'dss-key' \nor dss read all\n";
    }
    const Failure failure{.log = "Exception at readDss Error: ", .reply = "\n", .verbLog = "Exception at read Error: "};
    return show(failure,
                [&](Sql& db) { return isAll(words[2]) ? listDss(db) : readDss(db, words[2], words.orEmpty(3)); });
}

std::string Dss::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    const Failure failure{
        .log = "Exception at updateDss Error: ", .reply = "\n", .verbLog = "Exception at update Error: "};
    return attempt(failure, [&] {
        return isKey(words[3]) ? change(failure, [&](Sql& db) { return updateDss(db, words); }) : badKey;
    });
}

std::string Dss::delete_(const Words& words) {
    if (words.size() < 4) {
        return "error-dss command use: dss delete 'ext-num' 'dss-key' \n";
    }
    const Failure failure{
        .log = "Exception at deleteDss Error: ", .reply = "\n", .verbLog = "Exception at delete Error: "};
    return attempt(failure, [&] {
        return isKey(words[3]) ? change(failure, [&](Sql& db) { return deleteDss(db, words[2], words[3]); }) : badKey;
    });
}

}  // namespace trelvon
