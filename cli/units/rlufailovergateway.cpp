#include "core/kit.h"
#include "units/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable failovers{"pbx.m_rlufailovergateway", "rlufailovercode"};

constexpr Cell cells[] = {
    {"%16s %10s\t |", "RLUFailOverCode: ", "rlufailovercode"},
    {"%17s %5s\n", "RLU Code: ", "rlucode"},
    {"%17s %10s\t |", "Server Code: ", "servercode"},
    {"%17s %5s\n", "failovergateway: ", "failovergateway"},
};

std::string loggedReply(std::string_view code, std::string_view outcome) {
    const std::string result = fmt::format("rlufailovergateway {} {}\n", code, outcome);
    objlog.debug("execute query result {}", result);
    return result + '\n';
}

std::string failoverCreate(Sql& db, const Words& words) {
    const std::string& code = words[2];
    const CheckLock record(db, failovers, code);
    if (failovers.has(db, code)) {
        return loggedReply(code, "Already Define ");
    }
    db.execute(
        "INSERT INTO pbx.m_rlufailovergateway (rlufailovercode, servercode, rlucode, failovergateway)"
        " VALUES ($1, $2, $3, $4)",
        code, words[3], words[4], words[5]);
    return loggedReply(code, "Created Successfully ");
}

std::string failoverRead(Sql& db, std::string_view code) {
    if (isAll(code)) {
        return listing({.entry = "%5s- %s\t", .whenEmpty = "no rlufailovercode details exists"}, failovers.keys(db)) +
               '\n';
    }
    const Rows rows = failovers.rows(db, code);
    if (rows.empty()) {
        return fmt::format("rlufailovercode code: {} does not exists\n", code);
    }
    return report(cells, rows) + '\n';
}

std::string failoverDelete(Sql& db, std::string_view code) {
    return loggedReply(code, failovers.remove(db, code) ? "delete successfully!!" : "does not exist!!");
}

}  // namespace

std::string rlufailovergateway::create(const Words& words) {
    if (words.size() < 6) {
        return "error-rlufailovergateway command use: rlufailovergateway create 'rlufailovercode' 'servercode'"
               " 'rlucode' 'failovergateway'\n";
    }
    return change({.log = "Exception at create Error: ", .reply = "\n"},
                  [&](Sql& db) { return failoverCreate(db, words); });
}

std::string rlufailovergateway::read(const Words& words) {
    if (words.size() < 3) {
        return "error-rlufailovergateway command use: rlufailovergateway read 'all/rlufailovercode'";
    }
    return show({.log = "Exception at rlufailovercode Error: ", .reply = "\n"},
                [&](Sql& db) { return failoverRead(db, words[2]); });
}

std::string rlufailovergateway::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-rlufailovergateway command use: rlufailovergateway delete 'rlufailovercode' ";
    }
    return change({.log = "Exception at delete Error: ", .reply = "\n"},
                  [&](Sql& db) { return failoverDelete(db, words[2]); });
}

}  // namespace trelvon
