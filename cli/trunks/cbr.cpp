#include "core/kit.h"
#include "core/time_windows.h"
#include "trunks/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable rulesById{"pbx.clibasedrouting", "id"};
constexpr KeyedTable rulesByCaller{"pbx.clibasedrouting", "caller"};

constexpr char dayStart[] = "00:00:01";
constexpr char dayEnd[] = "23:59:59";

constexpr char lineFormat[] = "%8s|%12s|%12s|%10s|%10s\n";

struct Rule {
    std::string_view caller;
    std::string_view destination;
    std::string_view from;
    std::string_view to;
};

bool insert(Sql& db, const Rule& rule) {
    return db.execute(
               "INSERT INTO pbx.clibasedrouting (caller, routingno, fromtime, totime)"
               " VALUES ($1, $2, $3::time, $4::time)",
               rule.caller, rule.destination, rule.from, rule.to) > 0;
}

std::string alreadyDefined(std::string_view caller, const Row& existing) {
    return fmt::format(
        "CliBaseRouting can not create {0} already define as- \n{0} From Time:{1} To Time:{2} on destination:{3}\n",
        caller, existing.text("fromtime"), existing.text("totime"), existing.text("routingno"));
}

// The caller's rules that hold the new start; failing that, the new end; failing that, those that lie between the two.
Rows clashingRules(Sql& db, const Rule& rule) {
    const auto where = [&](SqlText condition, auto... times) {
        return db.query(SqlText::compose("SELECT * FROM pbx.clibasedrouting WHERE caller = $1 AND {}", {condition}),
                        rule.caller, times...);
    };
    for (const std::string_view time : {rule.from, rule.to}) {
        if (Rows rows = where(windowHolds("$2"), time); !rows.empty()) {
            return rows;
        }
    }
    return where("$2::time <= fromtime AND fromtime <= totime AND totime <= $3::time", rule.from, rule.to);
}

std::string addWholeDayRule(Sql& db, std::string_view caller, std::string_view destination) {
    if (const Rows existing = rulesByCaller.rows(db, caller); !existing.empty()) {
        return alreadyDefined(caller, existing.back());
    }
    const bool inserted = insert(db, {caller, destination, dayStart, dayEnd});
    return fmt::format("{} {} created for {} [{} -> {}]\n", caller, inserted ? "Sucessfully" : "Fail to", destination,
                       dayStart, dayEnd);
}

std::string addRule(Sql& db, const Rule& rule) {
    if (rule.from.empty() || rule.to.empty()) {
        return addWholeDayRule(db, rule.caller, rule.destination);
    }
    if (const Rows clashes = clashingRules(db, rule); !clashes.empty()) {
        return alreadyDefined(rule.caller, clashes.back());
    }
    return fmt::format("{} {} for {} [{}->{}]\n", rule.caller,
                       insert(db, rule) ? "Sucessfully created" : "Fail to create ", rule.destination, rule.from,
                       rule.to);
}

// Two creators for one caller would otherwise both pass the overlap test before either inserts. The lock is a
// statement of its own, so that the test sees what the lock's last holder has committed.
std::string cbradd(Sql& db, const Rule& rule) {
    Transaction transaction(db);
    db.execute("SELECT pg_advisory_xact_lock(hashtext('pbx.clibasedrouting'), hashtext($1))", rule.caller);
    std::string reply = addRule(db, rule);
    transaction.commit();
    return reply;
}

std::string cbrread(Sql& db, std::string_view caller) {
    constexpr SqlText everyRule = "SELECT id, caller, routingno, fromtime, totime FROM pbx.clibasedrouting";
    const Rows rows =
        isAll(caller) ? db.query(everyRule) : db.query(SqlText::compose("{} WHERE caller = $1", {everyRule}), caller);
    const std::string heading = aligned(lineFormat, "cbrid", "caller", "dest no", "fromtime", "tomtime");
    if (rows.empty()) {
        return heading + aligned(lineFormat, "-", "-", "-", "-", "-");
    }
    return heading + alignedRows(fmt::format("\n{}", lineFormat), rows);
}

std::string cbrdelete(Sql& db, std::string_view id) {
    return fmt::format("delete {} cbr Index-> {}", rulesById.remove(db, toInt(id)) ? "sucessfully" : "failed", id);
}

}  // namespace

std::string cliBaseRouting::create(const Words& words) {
    if (words.size() < 4 || words.size() == 5) {
        return fmt::format("-error in cbr command use: \n{} cbr create 'caller' 'destination no' 'fromtime' 'totime'",
                           words.size() < 4 ? " cbr create 'caller' 'destination no' \n" : "");
    }
    const Failure failure{.log = "Exception at cbradd Error:",
                          .reply = fmt::format("-Err add cbr:{}\n", words[2]),
                          .verbLog = "Exception at create cbr Error:"};
    return change(failure,
                  [&](Sql& db) { return cbradd(db, {words[2], words[3], words.orEmpty(4), words.orEmpty(5)}); });
}

std::string cliBaseRouting::read(const Words& words) {
    if (words.size() < 3) {
        return "-error in cbr command use: cbr read caller/all";
    }
    const Failure failure{
        .log = "Exception at cbrread Error:", .reply = "-Err read cbr\n", .verbLog = "Exception at read cbr Error:"};
    return show(failure, [&](Sql& db) { return cbrread(db, words[2]); });
}

std::string cliBaseRouting::delete_(const Words& words) {
    if (words.size() < 3) {
        return "-error in cbr command use: cbr delete cbrid";
    }
    return change({.log = "Exception at cbrdelete Error:", .reply = "-Err delete cbr\n", .verbLog = ""},
                  [&](Sql& db) { return cbrdelete(db, words[2]); });
}

}  // namespace trelvon
