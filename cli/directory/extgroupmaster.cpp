#include "core/console_colors.h"
#include "core/kit.h"
#include "directory/modules.h"

namespace trelvon {
namespace {

using ConsoleColors::CYAN;
using ConsoleColors::GREEN;
using ConsoleColors::RESET;
using tables::extensionGroups;

constexpr std::size_t codesPerLine = 4;

constexpr Shown orNotAvailable = shown::orElse("N/A");

constexpr Cell cells[] = {
    {"\n  %10s %29s\t | ", "ID ", "id", shown::number},
    {"%10s %20s\n", "Group Name ", "groupname", orNotAvailable},
    {"  %9s %20s\n", "Group Code ", "groupcode", orNotAvailable},
};

// The colours count toward the widths, and the last one stays on after the reply.
std::string formatKeyValue2(std::string_view format, std::string_view label, std::string_view value) {
    return aligned(format, fmt::format("{}{}", CYAN, label), fmt::format("{}{}", GREEN, value));
}

std::string creategroupcode(Sql& db, std::string_view code, std::string_view name) {
    const CheckLock record(db, extensionGroups, code);
    if (extensionGroups.has(db, code)) {
        return fmt::format("groupcode {} already exists\n", code);
    }
    if (db.execute("INSERT INTO pbx.m_extgroupmaster (groupname, groupcode) VALUES ($1, $2)", name, code) == 0) {
        return fmt::format("Failed: Create extensiongroupmaster {} groupcode: \n", name);
    }
    return fmt::format("Created Groupcode = {} Groupname = {}\n", code, name);
}

std::string readallgroupcode(Sql& db) {
    const Rows rows = db.query("SELECT groupcode FROM pbx.m_extgroupmaster");
    std::string text;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Row& row = rows[index];
        text += fmt::format("{}{}{}\t", index > 0 && index % codesPerLine == 0 ? "\n" : "",
                            row.isNull("groupcode") ? RESET : CYAN, row.text("groupcode"));
    }
    return rows.empty() ? "No Groupcode exists\n" : text + '\n';
}

std::string readgroupcode(Sql& db, std::string_view code) {
    std::string text;
    for (const Row& row : extensionGroups.rows(db, code)) {
        for (const Cell& cell : cells) {
            text += formatKeyValue2(cell.format, cell.label, cell.shown.textOf(row, cell.column));
        }
    }
    return text.empty() ? " -NO groupcode detail exists \n" : text;
}

std::string updategroupcode(Sql& db, std::string_view code, std::string_view name) {
    if (!extensionGroups.set(db, code, "groupname", name)) {
        return fmt::format("Issue at Groupname {0} update check if groupcode {0} exists or not \n", code);
    }
    return fmt::format("Groupname for {}: {} updated successfully \n", code, name);
}

std::string deletegroupcode(Sql& db, std::string_view code) {
    if (!extensionGroups.remove(db, code)) {
        return fmt::format("Fail: GroupCode {} does not exist\n", code);
    }
    return fmt::format("Deleted GroupCode {}\n", code);
}

}  // namespace

std::string extgroupmaster::create(const Words& words) {
    if (words.size() < 4) {
        return "invalid command use extgroupmaster create 'groupcode' 'groupname'";
    }
    const Failure failure{.reply = fmt::format("Fail: Create extensiongroup {} groupcode: \n", words[2]),
                          .verbLog = "Exception at creategroupcode Error: "};
    return change(failure, [&](Sql& db) { return creategroupcode(db, words[2], words[3]); });
}

std::string extgroupmaster::read(const Words& words) {
    if (words.size() < 3) {
        return "invalid command use extgroupmaster read 'groupcode/all'";
    }
    if (isAll(words[2])) {
        return show({.log = "Error readallgroupcode message:", .reply = "-error failed to read all groupcode INFO\n"},
                    readallgroupcode);
    }
    return show({.log = fmt::format("Error readgroupcode for {} message:", words[2])},
                [&](Sql& db) { return readgroupcode(db, words[2]); });
}

std::string extgroupmaster::update(const Words& words) {
    if (words.size() < 5) {
        return "invalid command use extgroupmaster update 'groupcode' groupname 'value'\n";
    }
    if (!words.is(3, "groupname")) {
        return "error-extension command use:extgroupmaster update 'groupcode' groupname 'value'\n";
    }
    const Failure badRange{.log = "Exception at use:extgroupmaster at update Error: ",
                           .reply = fmt::format("groupcode range {} error failed", words[2])};
    return changeEach(Numbers(words[2]), badRange, [&](Sql& db, const std::string& code) {
        const Failure failure{.reply = fmt::format("Exception at updategroupcode() Error: {} groupcode: \n", code),
                              .verbLog = "Exception at updategroupcode() Error:"};
        return attempt(failure, [&] { return updategroupcode(db, code, words[4]); });
    });
}

std::string extgroupmaster::delete_(const Words& words) {
    if (words.size() < 3) {
        return "invalid command use extgroupmaster delete 'groupcode'";
    }
    const Failure failure{.reply = fmt::format("error-failed to delete groupcode{}\n", words[2]),
                          .verbLog = "Exception at deletegroupcode Error: "};
    return change(failure, [&](Sql& db) { return deletegroupcode(db, words[2]); });
}

}  // namespace trelvon
