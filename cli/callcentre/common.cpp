#include "callcentre/common.h"

#include <algorithm>

namespace trelvon::callcentre {

bool insertNumber(Sql& db, std::string_view number, std::string_view kind) {
    if (db.execute("INSERT INTO pbx.extensions (extension, extension_type) VALUES ($1, $2)", number, kind) == 0) {
        return false;
    }
    resetRoutingRow(db, number);
    return true;
}

std::string acdGernate(Sql& db, std::string_view kind, const std::string& number, std::string_view suffix) {
    const std::string stored = number + std::string(suffix);
    const Failure failure{.log = fmt::format("Exception at acdGernate for[{}] message:", stored),
                          .reply = "error creating acd " + number};
    return attemptSql(failure, [&] {
        NumberClaim claim(db, stored);
        if (const auto& holder = claim.inUseAs()) {
            return alreadyInUse(stored, *holder) + '\n';
        }
        if (!insertNumber(db, stored, kind)) {
            return fmt::format("Fail -to create  acd ->{}\n", stored);
        }
        claim.commit();
        return fmt::format("acd ->{} define\n", stored);
    });
}

std::string attemptDelete(std::string_view number, const std::function<std::string()>& work) {
    return attemptSql({.log = fmt::format("Exception at deleteAcd for[{}] message:", number),
                       .reply = fmt::format("error deleting acd {}", number)},
                      work);
}

Failure didFailure(std::string_view number, std::string_view did) {
    return {.log = "Exception at updateAcdDiD Error:",
            .reply = fmt::format("failed : create {} did {}", number, did),
            .verbLog = "On updateAcdDID ConnectionError: "};
}

std::optional<std::string> giveDid(Sql& db, std::string_view number, std::string_view did) {
    const NumberLock lock(db, number);
    if (!kindOf(db, number)) {
        return std::nullopt;
    }
    return giveDidAndAnswer(db, number, did);
}

QueueStatus queueStatus(Sql& apps, std::string_view queue) {
    const auto maxWaitTime = parseLong(queues.get(apps, queue, "max_wait_time").value_or(""));
    QueueStatus status{.timeout = std::max<std::int64_t>(maxWaitTime.value_or(0), 0)};
    for (const Row& row : apps.query("SELECT t.agent, t.state AS queuestate, a.status, a.state"
                                     " FROM tiers t LEFT JOIN agents a ON a.name = t.agent WHERE t.queue = $1",
                                     queue)) {
        status.state = row.text("queuestate");
        status.members.push_back({row.text("agent"), row.text("status"), row.text("state")});
    }
    return status;
}

bool isAgentQueue(Sql& apps, std::string_view queue, std::string_view agent) {
    return apps.exists("SELECT 1 FROM tiers WHERE queue = $1 AND agent = $2", queue, agent);
}

std::string gatherReplies(const Numbers& numbers, const Failure& failure,
                          const std::function<std::string(const std::string&)>& worker) {
    std::string replies;
    const std::string ending = attempt(failure, [&] {
        for (const std::string& number : numbers.list()) {
            replies += worker(number);
        }
        return "";
    });
    return replies + ending;
}

std::string attemptConnected(Sql& db, const Failure& failure, const std::function<std::string()>& work) {
    db.connect();
    return attempt(failure, work);
}

}  // namespace trelvon::callcentre
