#include "callcentre/common.h"
#include "callcentre/modules.h"
#include "extension/removal.h"

namespace trelvon {
namespace {

using namespace callcentre;

constexpr Cell cells[] = {
    {"%10s:%10s\t |", "Overflow", "failover"},
    {"%15s %10s\n", "Strategy: ", "strategy", shown::orElse("round-robin")},
    {"%10s %10s\t |", "Ring Time : ", "ringtime", shown::number},
    {"%15s %10s\n", "Extension Acd: ", "isextensionbasedacd", shown::onOrOff},
};

// `create` and `delete` append this word to every number.
std::string suffixIn(const Words& words) {
    return std::string(words.orEmpty(4));
}

std::string queueReport(Sql& apps, std::string_view name) {
    if (name.empty()) {
        return "Queue:--\nAcdTimeOut:--\nMember:\n";
    }
    const QueueStatus queue = queueStatus(apps, name);
    const std::string state = queue.state.empty() ? "" : '(' + queue.state + ')';
    const std::string members =
        listing({.entry = "%d- %s-(Status:%s,State:%s)", .perLine = 1, .heading = "Member:\n"}, queue.members);
    return fmt::format("Queue:{}{}\nAcdTimeOut:{}\n{}{}", name, state, queue.timeout, members,
                       members.empty() ? "" : "\n");
}

std::string readAcd(Sql& db, Sql& apps, std::string_view number) {
    const std::string heading = fmt::format("\n## SwitchAcd detail for: {} ##\n", number);
    if (isAll(number)) {
        return heading + listing({.entry = "%d- %s\t", .whenEmpty = "               No data Exist         \n"},
                                 switchAcds.keys(db));
    }
    const Rows rows = switchAcds.rows(db, number);
    if (rows.empty()) {
        return fmt::format("{}No switchacd available: {}\n", heading, number);
    }
    return heading + report(cells, rows) + queueReport(apps, rows.back().text("data"));
}

std::string deleteAcd(Sql& db, std::string_view number) {
    const auto withItsManager = [&](Sql& on) { on.execute("DELETE FROM pbx.acdmanager WHERE acdname = $1", number); };
    if (!deleteNumberOfKind(db, switchAcds, number, withItsManager)) {
        return fmt::format("acd: {} not exist", number);
    }
    return fmt::format("acd : {} deleted", number);
}

}  // namespace

std::string switchacd::create(const Words& words) {
    if (words.size() < 3) {
        return "error - invalid command use switchacd create 'acd-num'";
    }
    const Numbers numbers(words[2]);
    if (const auto refusal = numbers.refusal(badRange)) {
        return *refusal;
    }
    return changeEach(numbers, {.log = "Exception at create Error:"}, [&](Sql& db, const std::string& number) {
        return acdGernate(db, "switchacd", number, suffixIn(words));
    });
}

std::string switchacd::read(const Words& words) {
    if (words.size() < 3) {
        return "error - invalid command use switchacd read 'acd-num/all'";
    }
    const Numbers numbers(words[2]);
    if (numbers.isMalformed()) {
        return badRange;
    }
    Sql db = _objapp.getDbConnection();
    Sql apps = _objapp.gettavroAppsConnection();
    return gatherReplies(numbers, {.log = "Exception at acd read Error:"}, [&](const std::string& number) {
        return attemptSql({.log = "Exception at readAcd Error:", .reply = "-Err reading Acd: " + number},
                          [&] { return readAcd(db, apps, number); });
    });
}

std::string switchacd::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error - invalid command use switchacd delete 'acd-num'";
    }
    const Numbers numbers(words[2]);
    if (numbers.isMalformed()) {
        return badRange;
    }
    return changeEach(numbers, {.log = "Exception at delete Error:"}, [&](Sql& db, const std::string& number) {
        return attemptDelete(number, [&] { return deleteAcd(db, number + suffixIn(words)); });
    });
}

}  // namespace trelvon
