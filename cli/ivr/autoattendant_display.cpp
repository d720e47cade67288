#include "core/kit.h"
#include "ivr/autoattendant.h"
#include "ivr/modules.h"

namespace trelvon {
namespace {

constexpr SqlText attendantRows =
    "pbx.extensions e LEFT JOIN pbx.autoattendent a ON a.extension = e.extension"
    " LEFT JOIN pbx.didmapping d ON d.ext_number = e.extension WHERE e.extension_type = 'autoattendant'";

constexpr char listHeading[] = ":: :AutoAttendant Details:  ::\n\n\n";

constexpr Cell cells[] = {
    {"%5s %5s\n", "Access Description: ", "access_desc"},
    {"%20s %10s\t |", "Extension: ", "extension"},
    {"%15s %12s\t|", "Ivr Lang: ", "ivrlanguage", shown::capitalOnOrOff},
    {"%20s %10s\n", "Welcomefile Path: ", "welcomefile"},
    {"%20s %10s\t |", "Operator: ", "operator"},
    {"%15s %12s\t|", "Did Number: ", "did_number"},
    {"%19s %10s\n", "Introfile Path :", "introfile"},
    {"%20s %10s\t |", "Default TxfrDay: ", "defaultxfrday", shown::number},
    {"%15s %12s\t|", "Dod Number: ", "dod_number"},
    {"%20s %10s\n", "Noinputfile Path: ", "noinputfilename"},
    {"%20s %10s\t |", "Default TxfrNight: ", "defaultxfrnight", shown::number},
    {"%15s %12s\t|", "Max Retry: ", "maxretry", shown::number},
    {"%19s %10s\n", "Invaildfile Path:", "invalidfilename"},
    {"%20s %10s\t |", "Wait Time: ", "waittime", shown::number},
    {"%15s %12s\t|", "Max Input: ", "maxinput", shown::number},
    {"%19s %10s\n", "Maxretryfile Path:", "maxretryfilename"},
    {"%20s %10s\t |", "Call Type: ", "call_type"},
    {"%15s %12s\t|", "Parent: ", "isparent", shown::flag("True", "False")},
    {"%20s %11s\n", "Ivr_Group: ", "ivr_group"},
    {"%20s %10s\t |", "Star: ", "onstar"},
    {"%15s %11s\n", "Hash: ", "onhash"},
    {"%20s %10s\t |", "Star_Desc: ", "onstar_desc"},
    {"%15s %11s\n", "Hash_Desc: ", "onhash_desc"},
};

std::string transferLine(const attendant::Key& key, const Row& row) {
    return aligned(" %9s | %12s | %12s | %2s\n", key.word == "operator" ? "Operator" : key.word,
                   row.text(key.day.c_str()), row.text(key.night.c_str()),
                   key.description.empty() ? "" : row.text(key.description.c_str()));
}

std::string autoattendentTransferDetails(std::string_view number, const Row& row) {
    const std::string rule = std::string(91, '-') + '\n';
    std::string table = fmt::format(
        "\n------------------------- AutoAttendant : {} : Transfer Details --------------------------\n", number);
    table += aligned(" %9s | %12s | %12s | %10s\n", "Digit", "Day", "Night", "Description") + rule;
    for (const attendant::Key& key : attendant::keys) {
        table += transferLine(key, row);
    }
    return table + rule;
}

std::string listAutoAttendents(Sql& db) {
    const Rows rows = db.query(SqlText::compose("SELECT a.extension FROM {} ORDER BY a.extension", {attendantRows}));
    return listing({.entry = "%2d- %7s\t", .heading = listHeading, .whenEmpty = "No AutoAttendant exists"}, rows) +
           '\n';
}

std::string readAutoAttendent(Sql& db, std::string_view number) {
    const Rows rows = db.query(
        SqlText::compose("SELECT a.*, d.did_number, d.dod_number FROM {} AND e.extension = $1", {attendantRows}),
        number);
    if (rows.empty()) {
        return fmt::format("No AutoAttendant exists for number: {}\n", number);
    }
    std::string blocks;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        blocks += aligned("\n%5d. ", index + 1) + report(cells, rows[index]);
    }
    return blocks + autoattendentTransferDetails(number, rows.front()) + '\n';
}

}  // namespace

std::string autoattendant::read(const Words& words) {
    if (words.size() < 3) {
        return "error-autoattendant command use: autoattendant read 'all/number'\n";
    }
    const Numbers numbers(words[2]);
    if (numbers.isMalformed()) {
        return std::string(attendant::badRange) + '\n';
    }
    const Failure failure{.log = "Exception at autoattendant read Error:"};
    return showEach(numbers, failure, [](Sql& db, const std::string& number) {
        return attemptSql(
            {.log = "Exception at readAutoAttendent Error: ", .reply = isAll(number) ? listHeading : "\n"},
            [&] { return isAll(number) ? listAutoAttendents(db) : readAutoAttendent(db, number); });
    });
}

}  // namespace trelvon
