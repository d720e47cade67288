#include "core/kit.h"
#include "units/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable rsuExtensions{"pbx.m_rsuextension", "rsuext"};

constexpr char badRange[] = "error-rsuext number range should be numbric";
constexpr char detailHeading[] = "\n======================Rsu Details========================\n";

constexpr Cell cells[] = {
    {"%15s %7s\t |", "Rsu Ext:", "rsuext"},
    {"%10s %7s\n=========================================================\n", "Rsu Ip:", "rsuip"},
};

// A bound beyond 32 bits is a bad bound here, however wide the range is.
std::optional<std::string> rangeRefusal(const Numbers& numbers, std::string_view badBoundReply) {
    if (numbers.isRange() && !numbers.hasSmallBounds()) {
        return std::string(badBoundReply);
    }
    return numbers.refusal(badBoundReply);
}

std::string createRsuExt(Sql& db, std::string_view number, std::string_view ip) {
    const CheckLock record(db, rsuExtensions, number);
    if (rsuExtensions.has(db, number)) {
        return "rsuext already exists\n";
    }
    if (db.execute("INSERT INTO pbx.m_rsuextension (rsuext, rsuip) VALUES ($1, $2)", number, ip) == 0) {
        return "error at rsuext create\n";
    }
    return fmt::format("rsuext created successfully as: {}\n", number);
}

std::string readRsuExt(Sql& db, std::string_view number) {
    if (isAll(number)) {
        return '\n' + listing({.entry = "%5s) %4s", .whenEmpty = "No rsuext exists"}, rsuExtensions.keys(db)) + '\n';
    }
    const Rows rows = rsuExtensions.rows(db, number);
    if (rows.empty()) {
        return fmt::format("\nrsuext : {} does not exist\n", number);
    }
    return detailHeading + report(cells, rows) + '\n';
}

std::string updateRsuExt(Sql& db, std::string_view number, std::string_view ip) {
    if (!rsuExtensions.set(db, number, "rsuip", emptyOnReset(ip))) {
        return fmt::format("Issue at rsuext update check if rsuext: {} exists or not\n", number);
    }
    return fmt::format("rsu ip = {} updated successfully at rsuext = {}\n", ip, number);
}

std::string deleteRsuExt(Sql& db, std::string_view number) {
    if (!rsuExtensions.remove(db, number)) {
        return fmt::format("Issue at rsuext delete check if rsuext code: {}exists or not\n", number);
    }
    return fmt::format("rsuext: {} deleted\n", number);
}

Failure failureAt(std::string_view name, std::string reply = "") {
    return {.log = fmt::format("Exception at {} Error: ", name), .reply = std::move(reply)};
}

}  // namespace

std::string RsuExt::create(const Words& words) {
    if (words.size() < 4) {
        return "error-rsuext command use: rsuext create 'rsu-ext' 'rsu-ip'\n";
    }
    const Numbers numbers(words[2]);
    if (const auto refusal = rangeRefusal(numbers, badRange)) {
        return *refusal;
    }
    return changeEach(numbers, failureAt("create"), [&](Sql& db, const std::string& number) {
        return attempt(failureAt("createRsuExt", "\n"), [&] { return createRsuExt(db, number, words[3]); });
    });
}

std::string RsuExt::read(const Words& words) {
    if (words.size() < 3) {
        return "error-rsuext command use: rsuext read 'all/rsu-ext'\n";
    }
    const Numbers numbers(words[2]);
    if (const auto refusal = rangeRefusal(numbers, badRange)) {
        return *refusal;
    }
    const std::string heading = isAll(words[2]) ? "\n" : detailHeading;
    return showEach(numbers, failureAt("read"), [&](Sql& db, const std::string& number) {
        return attempt(failureAt("readRsuExt", heading + '\n'), [&] { return readRsuExt(db, number); });
    });
}

std::string RsuExt::update(const Words& words) {
    if (words.size() < 5) {
        return "error-rsuext command use: rsuext update 'rsu-ext' rsuip 'ip/reset'\n";
    }
    const Numbers numbers(words[2]);
    if (const auto refusal = rangeRefusal(numbers, badRange)) {
        return *refusal;
    }
    return changeEach(numbers, failureAt("update"), [&](Sql& db, const std::string& number) {
        return attempt(failureAt("updateRsuExt", "\n"), [&] { return updateRsuExt(db, number, words[4]); });
    });
}

std::string RsuExt::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-rsuext command use: rsuext delete 'rsu-ext'";
    }
    const Numbers numbers(words[2]);
    if (const auto refusal = rangeRefusal(numbers, "error-extension number range should be numbric")) {
        return *refusal;
    }
    return changeEach(numbers, failureAt("delete"), [&](Sql& db, const std::string& number) {
        return attempt(failureAt("deleteRsuExt", "\n"), [&] { return deleteRsuExt(db, number); });
    });
}

}  // namespace trelvon
