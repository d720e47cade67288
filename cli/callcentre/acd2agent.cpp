#include "callcentre/common.h"
#include "callcentre/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable agents{"callcenter.agents", "name"};
constexpr KeyedTable typedTiers{"callcenter.tavrotiers", "queue"};

// An agent's tiers are replaced or removed by one command at a time: each reads which it holds and writes them.
constexpr SqlText tiersOfAnAgent = "callcenter.tavrotiers.agent";

constexpr char updateUsage[] =
    "error-acd2agent command use: acd2agent update 'loginid' contact 'value/reset'\n"
    "or acd2agent update 'loginid' status 'value/reset'\n"
    "or acd2agent update 'loginid' state 'value'\n"
    "or acd2agent update 'loginid' add tiers 'queue' 'level' 'position'\n"
    "or acd2agent update 'loginid'  delete tiers 'queue'\n"
    "or acd2agent update 'loginid' preferredacd 'value/reset'\n"
    "or acd2agent update 'loginid' preferredcalltype 'value/reset'\n"
    "or acd2agent update 'loginid' agentlastlogginedip 'value/reset'\n"
    "or acd2agent update 'loginid' agentlastlogginedmachine 'value/reset'\n"
    "or acd2agent update 'loginid' agentlastlogginedshift 'value'\n"
    "or acd2agent update 'loginid' agentlastlogginedtime 'time'\n"
    "or acd2agent update 'loginid' wrapuptime 'time'\n"
    "or acd2agent update 'loginid' personalvalet 'value/reset'\n";

constexpr Option options[] = {
    {"contact", "contact", resetsTo("")},
    {"status", "status", restOfLine, resetsTo("")},
    {"state", "state", resetsTo("")},
    {"preferredacd", "preferredacd", resetsTo("")},
    {"preferredcalltype", "preferredcalltype", resetsTo("")},
    {"agentlastlogginedip", "agentlastlogginedip", resetsTo("")},
    {"agentlastlogginedmachine", "agentlastlogginedmachine", restOfLine, resetsTo("")},
    {"personalvalet", "ag_pv_ringtone", resetsTo("")},
    {"agentlastlogginedshift", "agentlastlogginedshift"},
    {"agentlastlogginedtime", "agentlastlogginedtime", restOfLine},
    {"wrapuptime", "wrap_up_time"},
};

constexpr Cell cells[] = {
    {"%20s %20s\t |", "Login Id:", "name"},
    {"%20s %20s\n", "Contact:", "contact"},
    {"%20s %20s\t |", "Status:", "status"},
    {"%20s %20s\n", "State:", "state"},
    {"%20s %20s\t |", "Preferred Acd:", "preferredacd"},
    {"%20s %20s\n", "Preferred Call Type:", "preferredcalltype"},
    {"%20s %20s\t |", "LastLoggined Ip:", "agentlastlogginedip"},
    {"%20s %20s\n", "LastLoggined Time:", "agentlastlogginedtime"},
    {"%20s %20s\t |", "WrapUp Time:", "wrap_up_time", shown::number},
    {"%20s %20s\n", "LastLoggined Shift:", "agentlastlogginedshift", shown::number},
    {"%20s %20s\t |", "Personal Valet:", "ag_pv_ringtone"},
    {"%20s %20s\n", "LastLoggined Machine:", "agentlastlogginedmachine"},
};

// The queues that an agent serves for each of its ACDs: {0} is the ACD, {1} the agent's contact.
struct CallType {
    std::string_view code;
    std::string_view queue;
};

constexpr CallType callTypes[] = {
    {"NM", "ACD_{0}"},    {"AS", "ACD_{0}_AS"},     {"AV", "ACD_{0}_AV"},
    {"AT", "ACD_{0}_AT"}, {"AB", "ACD_{0}_AB_{1}"}, {"AR", "ACD_{0}_AR_{1}"},
};

std::string valetQueue(std::string_view id) {
    return fmt::format("agent_pv_{}", id);
}

void updateTavrotiers(Sql& db, std::string_view id, std::string_view contact) {
    const std::string queue = valetQueue(id);
    if (typedTiers.has(db, queue)) {
        objlog.debug("Tavrotiers queue: {} already exists", queue);
        return;
    }
    db.execute("INSERT INTO callcenter.tavrotiers (queue, agent, contact, level, position) VALUES ($1, $2, $3, 1, 1)",
               queue, id, contact);
    objlog.debug("Tavrotiers queue: {} updated successfully", queue);
}

void deleteTavrotiers(Sql& db, std::string_view id) {
    const std::string queue = valetQueue(id);
    const auto deleted = db.execute("DELETE FROM callcenter.tavrotiers WHERE queue = $1 OR agent = $2", queue, id);
    db.execute("DELETE FROM callcenter.tiers WHERE agent = $1", id);
    if (deleted > 0) {
        objlog.debug("Tavrotiers queue: {} deleted successfully", queue);
    }
}

std::string acd2AgentCreate(Sql& db, const Words& words) {
    const std::string& id = words[2];
    const std::string& contact = words[3];
    const std::string status = words.rest(5);
    const CheckLock agent(db, agents, id);
    Transaction transaction(db);
    if (agents.has(db, id)) {
        return fmt::format("acd2agent with loginId: {} already exists", id);
    }
    if (db.execute("INSERT INTO callcenter.agents (name, contact, status, state) VALUES ($1, $2, $3, $4)", id, contact,
                   status, words[4]) == 0) {
        return "";
    }
    return attemptSql({.log = "Exception at updateTavrotiers Error:"}, [&] {
        updateTavrotiers(db, id, contact);
        transaction.commit();
        return fmt::format("acd2agent with loginId: {} and status: {} created successfully", id, status);
    });
}

std::string acd2AgentRead(Sql& db, std::string_view id) {
    if (isAll(id)) {
        return listing({.entry = "%5s) %s", .whenEmpty = "No acd2agent exist \n"}, agents.keys(db)) + '\n';
    }
    const Rows rows = agents.rows(db, id);
    return (rows.empty() ? fmt::format("No acd2agent exist with Login Id:{}\n", id) : report(cells, rows)) + '\n';
}

std::string acd2AgentUpdate(Sql& db, const Words& words) {
    const Option* option = findWord(options, words[3]);
    if (!option) {
        return "Err: Invalid command";
    }
    const std::string& id = words[2];
    const std::string value = option->valueIn(words);
    Transaction transaction(db);
    if (!option->store(db, agents, id, value)) {
        return fmt::format("Issue at acd2agent update check  if  acd2agent with login Id: {} exits or not", id);
    }
    if (option->word == "contact") {
        option->store(db, typedTiers, valetQueue(id), value);
    }
    transaction.commit();
    return fmt::format("acd2agent {}: {} updated ", words[3], value);
}

// The queues of ACD sales_eu also begin like those of ACD sales; only the column acd tells them apart.
bool removeTypedTiers(Sql& db, std::string_view id, std::string_view acd) {
    return db.execute(
               "DELETE FROM callcenter.tavrotiers WHERE agent = $1 AND coalesce(acd, '') IN ('', $2)"
               " AND starts_with(queue || '_', 'ACD_' || $2 || '_')",
               id, acd) > 0;
}

bool removePlainTier(Sql& db, std::string_view id, std::string_view acd) {
    return db.execute("DELETE FROM callcenter.tiers WHERE queue = $1 AND agent = $2", acd, id) > 0;
}

// The agent's row stays locked from before the read of its contact to the commit: its delete, which takes its tiers,
// and a change of its contact come wholly before or after, and no tier is left to an agent that is gone.
std::string acd2agentUpdateTavrotiers(Sql& db, std::string_view id, std::string_view acd, std::string_view typedLevel,
                                      std::string_view typedPosition) {
    const CheckLock tiers(db, tiersOfAnAgent, id);
    Transaction transaction(db);
    db.execute("SELECT FROM callcenter.agents WHERE name = $1 FOR SHARE", id);
    const auto contact =
        db.value("SELECT contact FROM callcenter.tavrotiers WHERE queue = $1 AND agent = $2", valetQueue(id), id);
    if (!contact) {
        return fmt::format("queue: {} does not exists in tavrotier hence no agent tier add for loginid: {}",
                           valetQueue(id), id);
    }
    const int level = toInt(typedLevel);
    const int position = toInt(typedPosition);
    removeTypedTiers(db, id, acd);
    for (const CallType& type : callTypes) {
        db.execute(
            "INSERT INTO callcenter.tavrotiers (queue, agent, contact, level, position, acdtype, acd)"
            " VALUES ($1, $2, $3, $4, $5, $6, $7)",
            fmt::format(fmt::runtime(type.queue), acd, *contact), id, contact, level, position, type.code, acd);
    }
    removePlainTier(db, id, acd);
    if (db.execute("INSERT INTO callcenter.tiers (queue, agent, level, position) VALUES ($1, $2, $3, $4)", acd, id,
                   level, position) == 0) {
        return "";
    }
    transaction.commit();
    return fmt::format("acd2agent tier updated for loginid: {}", id);
}

std::string acd2agentDeleteTavrotiers(Sql& db, std::string_view id, std::string_view acd) {
    const CheckLock tiers(db, tiersOfAnAgent, id);
    Transaction transaction(db);
    const bool hadBoth = removeTypedTiers(db, id, acd) && removePlainTier(db, id, acd);
    transaction.commit();
    return hadBoth ? fmt::format("acd2agent tier deleted for loginid: {}", id)
                   : fmt::format("acd2agent tier doen not exists for loginid: {} and queue: {}", id, acd);
}

std::string acd2AgentDelete(Sql& db, std::string_view id) {
    Transaction transaction(db);
    if (!agents.remove(db, id)) {
        return fmt::format("acd2agent with loginid: {} does not exist", id);
    }
    return attemptSql({.log = "Exception at deleteTavrotiers Error:"}, [&] {
        deleteTavrotiers(db, id);
        transaction.commit();
        return fmt::format("acd2agent with loginid: {} deleted", id);
    });
}

Failure failureAt(std::string_view worker, std::string_view verb) {
    return {.log = fmt::format("Exception at {} Error:", worker),
            .verbLog = fmt::format("Exception at {} Error:", verb)};
}

}  // namespace

std::string Acd2Agent::create(const Words& words) {
    if (words.size() < 6) {
        return "error-acd2agent command use: acd2agent create 'loginid' 'contact' 'state' 'status'\n";
    }
    return change(failureAt("acd2AgentCreate", "create"), [&](Sql& db) { return acd2AgentCreate(db, words); });
}

std::string Acd2Agent::read(const Words& words) {
    if (words.size() < 3) {
        return "error-acd2agent command use: acd2agent read 'loginid/all'\n";
    }
    return show(failureAt("acd2AgentRead", "read"), [&](Sql& db) { return acd2AgentRead(db, words[2]); });
}

std::string Acd2Agent::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    if (words.is(3, "add")) {
        return change({.log = "Exception at update Error:"}, [&](Sql& db) {
            // A missing word is the verb's failure, and one that is no number the worker's.
            const std::string& position = words[7];
            return callcentre::attemptConnected(db, {.log = "Exception at acd2agentUpdateTavrotiers Error:"}, [&] {
                return acd2agentUpdateTavrotiers(db, words[2], words[5], words[6], position);
            });
        });
    }
    if (words.is(3, "delete")) {
        return change(failureAt("acd2agentDeleteTavrotiers", "update"),
                      [&](Sql& db) { return acd2agentDeleteTavrotiers(db, words[2], words[5]); });
    }
    return change(failureAt("acd2AgentUpdate", "update"), [&](Sql& db) { return acd2AgentUpdate(db, words); });
}

std::string Acd2Agent::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-acd2agent command use: acd2agent delete 'loginid'";
    }
    return change(failureAt("acd2AgentDelete", "delete"), [&](Sql& db) { return acd2AgentDelete(db, words[2]); });
}

}  // namespace trelvon
