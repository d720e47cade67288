#include "users/accounts.h"
#include "users/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable vips{"pbx.m_vipmaster", "officeext"};

constexpr char updateUsage[] =
    "error-vip command use: vip update 'ext-number' 'name/rank/designation/email' 'value'\n"
    "or vip update 'ext-number' alternatenumber 'value/reset'";

constexpr char createFailed[] = "Error at :vip create\n";
constexpr char updateLog[] = "Exception vipUpdate Error:";
constexpr char listHeading[] = "List of Vip Extensions: \n\n";

constexpr Option options[] = {
    {"name", "name"},
    {"rank", "phone"},
    {"designation", "designation"},
    {"email", "email"},
};

constexpr Cell cells[] = {
    {"%18s %14s\t |", "Extension: ", "officeext"},
    {"%s %15s\t |", "Name: ", "name"},
    {"%s %5s\n", "Designation: ", "designation"},
    {"%18s %14s\t |", "Alternate Number: ", "alternatenumber"},
    {"%s %15s\t |", "Rank: ", "phone"},
    {"%s %5s", "Email: ", "email"},
};

constexpr Cell existingCells[] = {
    {"%s%s", "", "name"},
    {"%s%s", " on extension: ", "officeext"},
    {"%s%s", "  rank: ", "phone"},
    {"%s%s", "  and designation: ", "designation"},
};

std::string noSuchVip(std::string_view extension) {
    return fmt::format("no vip exists at extension: {}\n", extension);
}

std::string vipCreate(Sql& db, std::string_view extension, std::string_view rank, std::string_view name) {
    const CheckLock record(db, vips, extension);
    if (const Rows existing = vips.rows(db, extension); !existing.empty()) {
        return fmt::format("vip already exists with name: {}\n", report(existingCells, existing));
    }
    if (db.execute("INSERT INTO pbx.m_vipmaster (officeext, phone, name) VALUES ($1, $2, $3)", extension, rank,
                   trim(name)) == 0) {
        return createFailed;
    }
    return fmt::format("vip created with name: {} on extension: {}\n", name, extension);
}

std::string vipList(Sql& db) {
    const Listing layout{.entry = "   (%3s) %12s", .perLine = 3, .heading = listHeading, .whenEmpty = "No vip exists"};
    return listing(layout, vips.keys(db)) + '\n';
}

std::string vipRead(Sql& db, std::string_view extension) {
    const Rows rows = vips.rows(db, extension);
    if (rows.empty()) {
        return fmt::format("no vip details exist for extension: {}\n", extension);
    }
    return report(cells, rows) + '\n';
}

void queueForDirectorySync(Sql& db, std::string_view extension, std::string_view name) {
    db.execute(
        "INSERT INTO pbx.t_pendingforldapsync (extension, displayname, changingsource)"
        " VALUES ($1, $2, 'pbx.m_vipmaster')",
        extension, name);
}

std::string vipUpdate(Sql& db, const Option& option, const Words& words) {
    const std::string& extension = words[2];
    const std::string value = option.word == "rank" ? words[4] : words.restWithBlank(4);
    if (!vips.has(db, extension)) {
        return noSuchVip(extension);
    }
    if (!option.store(db, vips, extension, trim(value))) {
        return "vip update error\n";
    }
    if (option.word == "name") {
        bestEffort(updateLog, [&] { queueForDirectorySync(db, extension, value); });
    }
    return fmt::format("vip updated as {}: {} at extension:{}\n", option.word, value, extension);
}

std::string vipAlternateNumber(Sql& db, std::string_view extension, std::string_view value) {
    if (!vips.has(db, extension)) {
        return noSuchVip(extension);
    }
    if (!vips.set(db, extension, "alternatenumber", emptyOnReset(value))) {
        return "issue at updating vip for alternate number\n";
    }
    return fmt::format("Alternate number: {} updated successfully for vip at ext: {}\n", value, extension);
}

std::string vipDelete(Sql& db, std::string_view extension) {
    if (!vips.has(db, extension)) {
        return noSuchVip(extension);
    }
    return vips.remove(db, extension) ? fmt::format("vip deleted at extension: {}\n", extension) : "\n";
}

}  // namespace

std::string vipMaster::create(const Words& words) {
    if (words.size() < 6 || !words.is(4, "name")) {
        return "error-vip command use: vip create 'ext-number' 'rank' name 'enter name'";
    }
    return change({.log = "Exception vipCreate Error:", .reply = createFailed},
                  [&](Sql& db) { return vipCreate(db, words[2], words[3], words.restWithBlank(5)); });
}

std::string vipMaster::read(const Words& words) {
    if (words.size() < 3) {
        return "error-vip command use: vip read 'ext-number/all'";
    }
    const Failure failure{.log = "Exception vipRead Error:", .reply = isAll(words[2]) ? listHeading : "\n"};
    return show(failure, [&](Sql& db) { return isAll(words[2]) ? vipList(db) : vipRead(db, words[2]); });
}

std::string vipMaster::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    if (words.is(3, "alternatenumber")) {
        return change({.log = "Exception at vipAlternateNumber Error: ", .reply = "\n"},
                      [&](Sql& db) { return vipAlternateNumber(db, words[2], words[4]); });
    }
    const Option* option = findWord(options, words[3]);
    if (!option) {
        return updateUsage;
    }
    return change({.log = updateLog, .reply = "\n"}, [&](Sql& db) { return vipUpdate(db, *option, words); });
}

std::string vipMaster::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-vip command use: vip delete 'ext-number'";
    }
    return change({.log = "Exception vipDelete Error:", .reply = "\n"},
                  [&](Sql& db) { return vipDelete(db, words[2]); });
}

}  // namespace trelvon
