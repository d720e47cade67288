#include "core/kit.h"
#include "directory/modules.h"

namespace trelvon {
namespace {

constexpr std::size_t quotedOperands = 13;

constexpr char createUsage[] = "error-phonebook command use: phonebook create 'ext' 'createdby' 'firstname'";

constexpr char deleteUsage[] = "error-phonebook command use: phonebook delete 'ext-no' 'createdby'";

constexpr Option options[] = {
    {"updatedby", "updatedby"},     {"addressone", "addressone"},     {"company", "company"},
    {"designation", "designation"}, {"addresstwo", "addresstwo"},     {"phoneoffice", "phoneoffice"},
    {"phonehome", "phonehome"},     {"mobilenumber", "mobilenumber"}, {"faxnumber", "faxnumber"},
    {"emailid", "emailid"},
};

std::string updateUsage() {
    std::string usage;
    for (const Option& option : options) {
        usage += fmt::format("error-phonebook command use: phonebook update 'ext-no' 'createdby' {} '(value/reset)' \n",
                             option.word);
    }
    return usage;
}

std::string notNumeric(const std::string& number) {
    return "error : extension number should be numberic ext-no : " + number;
}

std::string onOneLine(std::string_view address) {
    return replaceAll(replaceAll(address, "\n", " "), "\r", "");
}

constexpr Cell cells[] = {
    {"%15s %10s\t | ", "createdby: ", "createdby"},
    {"%15s %10s\n", "updatedby: ", "updatedby"},
    {"%15s %10s\t | ", "extension: ", "extension"},
    {"%15s %10s\n", "firstname: ", "firstname"},
    {"%15s %10s\t | ", "phoneoffice: ", "phoneoffice"},
    {"%15s %10s\n", "phonehome: ", "phonehome"},
    {"%15s %10s\t | ", "mobilenumber: ", "mobilenumber"},
    {"%15s %10s\n", "faxnumber: ", "faxnumber"},
    {"%15s %10s\n", "emailid: ", "emailid"},
    {"%15s %10s\n", "company: ", "company"},
    {"%15s %10s\n", "designation: ", "designation"},
    {"%15s %10s\n", "addressone: ", "addressone", shown::through(onOneLine)},
    {"%15s %10s\n", "addresstwo: ", "addresstwo", shown::through(onOneLine)},
};

// HTML form encoding. A zero byte and bytes that are no UTF-8 are left for the insert to refuse.
std::string formDecoded(std::string_view encoded) {
    std::string text;
    for (std::size_t at = 0; at < encoded.size(); ++at) {
        if (encoded[at] != '%') {
            text += encoded[at] == '+' ? ' ' : encoded[at];
            continue;
        }
        const std::string digits = toLower(encoded.substr(at + 1, 2));
        if (digits.size() < 2 || !consistsOf(digits, "0123456789abcdef")) {
            throw std::invalid_argument("a percent sign is not followed by two hexadecimal digits");
        }
        text += static_cast<char>(std::stoi(digits, nullptr, 16));
        at += digits.size();
    }
    return text;
}

bool removeEntry(Sql& db, int number, std::string_view creator) {
    return db.execute("DELETE FROM uc.m_ownphonebook WHERE extension = $1 AND createdby = $2", number, creator) > 0;
}

// Under the pair's lock, taken before the transaction, so that two creates of one entry end as one after the other,
// with one entry.
template <typename... Fields>
std::string replaceEntry(Sql& db, SqlText insert, int number, std::string_view creator, const Fields&... fields) {
    const CheckLock entry(db, "uc.m_ownphonebook.extension,createdby", fmt::format("{}\n{}", number, creator));
    Transaction replacement(db);
    removeEntry(db, number, creator);
    if (db.execute(insert, number, creator, fields...) == 0) {
        return "problem at phonebook create\n";
    }
    replacement.commit();
    return "phonebook created successfully\n";
}

// The thirteen operands as typed: each in quotes, not empty, and one blank from the next. The line split at quotes
// cannot tell an empty operand or a second blank from a shift of the others.
std::optional<std::vector<std::string>> typedOperands(std::string_view line) {
    const std::vector<std::string> pieces = splitKeepingEmpty(line, '"');
    if (pieces.size() != 2 * quotedOperands + 1) {
        return std::nullopt;
    }
    std::vector<std::string> operands;
    for (std::size_t at = 1; at < pieces.size() - 1; at += 2) {
        if (pieces[at].empty() || (at > 1 && pieces[at - 1] != " ")) {
            return std::nullopt;
        }
        operands.push_back(pieces[at]);
    }
    return operands;
}

std::string phonebookCreate(Sql& db, const std::vector<std::string>& operands) {
    constexpr SqlText insert =
        "INSERT INTO uc.m_ownphonebook (extension, createdby, updatedby, firstname, addressone, addresstwo, company,"
        " designation, phoneoffice, phonehome, mobilenumber, faxnumber, emailid)"
        " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)";
    return replaceEntry(db, insert, toInt(operands[0]), operands[1], operands[2], operands[3], formDecoded(operands[4]),
                        formDecoded(operands[5]), operands[6], operands[7], operands[8], operands[9], operands[10],
                        operands[11], operands[12]);
}

std::string phonebookCreate1(Sql& db, const Words& words) {
    return replaceEntry(db, "INSERT INTO uc.m_ownphonebook (extension, createdby, firstname) VALUES ($1, $2, $3)",
                        toInt(words[2]), words[3], words[4]);
}

std::string phonebookList(Sql& db) {
    std::string text;
    int count = 0;
    // Asked for its key alone, the database might answer in the order of the index.
    for (const Row& row : db.query("SELECT * FROM uc.m_ownphonebook")) {
        text += aligned("%5d- %5s createdby:  %5s\n", ++count, row.text("extension"), row.text("createdby"));
    }
    return text;
}

std::string phonebookRead(Sql& db, int number, std::string_view creator) {
    return report(cells,
                  db.query("SELECT * FROM uc.m_ownphonebook WHERE extension = $1 AND createdby = $2", number, creator));
}

std::string phonebookUpdate(Sql& db, int number, std::string_view creator, const Option& option,
                            std::string_view value) {
    const auto statement = SqlText::compose(
        "UPDATE uc.m_ownphonebook SET {} = $1 WHERE extension = $2 AND createdby = $3", {option.column});
    if (db.execute(statement, emptyOnReset(value), number, creator) == 0) {
        return fmt::format("no record found for {}\n", number);
    }
    return "phonebook updated successfully\n";
}

std::string phonebookDelete(Sql& db, int number, std::string_view creator) {
    return removeEntry(db, number, creator) ? "phonebook Deleted successfully" : "data not exist--";
}

}  // namespace

// A line of five words is the plain form, and every other reaches this verb split at quotes.
std::string phonebook::create(const Words& words) {
    if (words.isSplitAtQuotes()) {
        const auto operands = typedOperands(words.line());
        if (!operands) {
            return createUsage;
        }
        if (const std::string& number = operands->front(); !isNumeric(number)) {
            return notNumeric(number);
        }
        return change({.log = "Exception at phonebookCreate Error: ", .reply = "\n"},
                      [&](Sql& db) { return phonebookCreate(db, *operands); });
    }
    if (!isNumeric(words[2])) {
        return notNumeric(words[2]);
    }
    return change({.log = "Exception at phonebookCreate1 Error: ", .reply = "\n"},
                  [&](Sql& db) { return phonebookCreate1(db, words); });
}

std::string phonebook::read(const Words& words) {
    const bool all = words.is(2, "all");
    if (words.size() != 4 && !(all && words.size() == 3)) {
        return "error-phonebook command use: phonebook read all or phonebook read 'ext-no' 'createdby'";
    }
    if (!all && !isNumeric(words[2])) {
        return notNumeric(words[2]);
    }
    return show({.log = "Exceptin at phonebookRead Error: "}, [&](Sql& db) {
        const std::string text = all ? phonebookList(db) : phonebookRead(db, toInt(words[2]), words[3]);
        return text.empty() ? "No details exists for phonebook: " + words[2] : text;
    });
}

std::string phonebook::update(const Words& words) {
    if (words.size() < 6) {
        return updateUsage();
    }
    if (!isNumeric(words[2])) {
        return notNumeric(words[2]);
    }
    const Option* option = findWord(options, words[4]);
    if (!option) {
        return updateUsage();
    }
    const std::string value = words.restAsTyped(5);
    return change({.log = "Exception at phonebookUpdate Error: ", .reply = "\n"},
                  [&](Sql& db) { return phonebookUpdate(db, toInt(words[2]), words[3], *option, value); });
}

std::string phonebook::delete_(const Words& words) {
    if (words.size() < 4) {
        return deleteUsage;
    }
    if (!isNumeric(words[2])) {
        return notNumeric(words[2]);
    }
    if (words.size() > 4) {
        return deleteUsage;
    }
    return change({.log = "Exception phonebookDelete Error: "},
                  [&](Sql& db) { return phonebookDelete(db, toInt(words[2]), words[3]); });
}

}  // namespace trelvon
