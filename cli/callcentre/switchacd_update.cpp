#include "callcentre/common.h"
#include "callcentre/modules.h"
#include "core/agent_owners.h"
#include "core/agents.h"

namespace trelvon {
namespace {

using namespace callcentre;

constexpr char updateUsage[] =
    "error - invalid command use as: \n"
    " switchacd update 'acd-num/range' 'queue' 'ext-num/range/reset'\n"
    " switchacd update 'acd-num/range' member 'add/delete' 'number/range'\n"
    " switchacd update 'acd-num/range' overflow 'number/reset'\n"
    " switchacd update 'acd-num' did 'did-num/reset'\n"
    " switchacd update 'acd-num' strategy 'roundrobin/ringall/topdown/acd/console'\n"
    " switchacd update 'acd-num' ringtime 'time'\n"
    " switchacd update 'acd-num' extensionacd 'on/off'";

std::string unknownKeywordUsage() {
    return replaceAll(updateUsage, " switchacd update 'acd-num' ringtime", "switchacd update 'acd-num' ringtime");
}

struct Strategy {
    std::string_view word;
    std::string_view stored;
};

constexpr Strategy strategies[] = {
    {"roundrobin", "round-robin"}, {"ringall", "ring-all"}, {"topdown", "top-down"}, {"acd", "acd"},
    {"console", "console"},
};

bool isStrategy(std::string_view typed) {
    return findWord(strategies, typed) != nullptr;
}

SqlValue asStrategy(std::string_view typed) {
    return findWord(strategies, typed)->stored;
}

// Unlike elsewhere, only the lower-case word resets.
SqlValue asTextOrReset(std::string_view typed) {
    return typed == "reset" ? "" : typed;
}

constexpr Option options[] = {
    {"queue", "data", asTextOrReset},
    {"overflow", "failover", asTextOrReset},
    {"ringtime", "ringtime", Check{isNumeric, "ringtime should be numeric only"}},
    {"extensionacd", "isextensionbasedacd", as::onOff,
     Check{isOnOrOff, "switchacd update 'acd-num'extensionacd 'on/off'"}},
    {"strategy", "strategy", asStrategy,
     Check{isStrategy, "switchacd update 'acd-num' strategy 'roundrobin/ringall/topdown/acd/console'"}},
};

std::string notAvailable(std::string_view number) {
    return fmt::format("acd: {} not available\n", number);
}

std::string updateAcd(Sql& db, std::string_view number, const Option& option, const Words& words) {
    if (!switchAcds.has(db, number)) {
        return notAvailable(number);
    }
    if (!option.store(db, switchAcds, number, words[4])) {
        return fmt::format(" Fail acd: {} {} -> {}\n", number, words[3], words[4]);
    }
    return fmt::format(" Sucess acd: {} {} ->{}\n", number, words[3], words[4]);
}

std::string updateAcdStrategy(Sql& db, std::string_view number, const Option& option, std::string_view strategy) {
    if (!switchAcds.has(db, number)) {
        return fmt::format("switchacd: {} not available\n", number);
    }
    if (!option.store(db, switchAcds, number, strategy)) {
        return fmt::format("Issue at switchacd -> {} strategy update", strategy);
    }
    return fmt::format("Strategy -> {} updated successfully at switchacd -> {}", strategy, number);
}

std::string updateOption(Sql& db, const std::string& number, const Option& option, const Words& words) {
    if (option.word == "strategy") {
        return attempt({.log = "Exception at updateAcdStrategy Error: "},
                       [&] { return updateAcdStrategy(db, number, option, words[4]); });
    }
    return attemptSql({.log = "Exception at updateAcd Error:", .reply = "-Err update Acd: " + number},
                      [&] { return updateAcd(db, number, option, words); });
}

struct Member {
    std::string name;
    std::string queue;
    // What the replies call it.
    std::string title;
};

constexpr char tierLog[] = "SqlException at agentAddQueue Error:";

// Whether the agent of the name is a login's or a useragent's, which is no member's: the one follows its login's
// account, the other is changed by `useragent`.
bool isAnothersAgent(Sql& apps, std::string_view name) {
    if (isLoginsAgent(apps, name)) {
        objlog.error("The agent {} is a login's, which the login's own commands change", name);
        return true;
    }
    if (isUseragentsAgent(apps, name)) {
        objlog.error("The agent {} is a useragent's, which the useragent commands change", name);
        return true;
    }
    return false;
}

// A new agent is the member's number's.
bool agentCreate(Sql& db, Sql& apps, std::string_view name) {
    try {
        if (isAnothersAgent(apps, name)) {
            return false;
        }
        if (switchAgents.has(apps, name)) {
            return true;
        }
        recordNumbersAgent(apps, name);
        return apps.execute(
                   "INSERT INTO agents (name, system, type, contact, status, state, wrap_up_time)"
                   " VALUES ($1, 'single_box', 'callback', $2, 'Available', 'Waiting', 5)",
                   name, agentContact(db, name)) > 0;
    } catch (const SqlError& error) {
        objlog.error("SqlException at agentCreate Error:{}", error.what());
        return false;
    }
}

bool appendTier(Sql& apps, const Member& member) {
    const auto position = apps.value("SELECT coalesce(max(position), 0) + 1 FROM tiers WHERE queue = $1", member.queue);
    return apps.execute("INSERT INTO tiers (queue, agent, state, level, position) VALUES ($1, $2, 'Ready', 1, $3)",
                        member.queue, member.name, position) > 0;
}

// A member's agent and tiers change in the switch's database, while the member's lock is held on the connection to the
// main database, which nothing here uses after the read: lost there unseen, it would let another change of the member
// in before this one's commit. So the transaction that commits takes the member's lock there too.
std::string addMember(Sql& db, Sql& apps, const Member& member) {
    const Failure failure{.log = tierLog, .reply = fmt::format("Failed to add {}\n", member.title)};
    return attemptSql(failure, [&] {
        const CheckLock agentName(apps, agentNameSpace, member.name);
        NumberTransaction transaction(apps, member.name);
        if (!agentCreate(db, apps, member.name)) {
            return failure.reply;
        }
        const bool wasMember = isAgentQueue(apps, member.queue, member.name);
        if (!wasMember && !appendTier(apps, member)) {
            return failure.reply;
        }
        transaction.commit();
        return wasMember ? member.title + " already exist\n" : fmt::format("Sucessfully add {}\n", member.title);
    });
}

// The agent goes with its last queue. A login's or a useragent's agent is no member, and its tiers stay: its owner is
// checked under the lock of its name, held past the commit, so that no other takes the name between the check and the
// delete.
std::string deleteMember(Sql& apps, const Member& member) {
    const CheckLock agentName(apps, agentNameSpace, member.name);
    NumberTransaction transaction(apps, member.name);
    if (isAnothersAgent(apps, member.name)) {
        return member.title + " no exist\n";
    }
    if (!isAgentQueue(apps, member.queue, member.name)) {
        return member.title + " no exist\n";
    }
    if (apps.execute("DELETE FROM tiers WHERE queue = $1 AND agent = $2", member.queue, member.name) == 0) {
        return fmt::format("No {} exist\n", member.title);
    }
    if (apps.execute("DELETE FROM agents WHERE name = $1 AND NOT EXISTS (SELECT FROM tiers WHERE agent = $1)",
                     member.name) > 0) {
        forgetAgentOwner(apps, member.name);
    }
    transaction.commit();
    return fmt::format("Sucessfully delete {}\n", member.title);
}

// Under the member's lock, as every change of its agent: a delete that takes the agent with its last queue and an add
// that finds the agent there come one after the other.
std::string updateAcdMember(Sql& db, Sql& apps, std::string_view number, const std::string& name, bool adding) {
    const NumberLock agent(db, name);
    const auto queue = switchAcds.get(db, number, "data");
    if (!queue) {
        return fmt::format("Error- switchacd {} not available\n", number);
    }
    if (queue->empty()) {
        return fmt::format("Error- queue not define for switchacd: {}\n", number);
    }
    const Member member{name, *queue, fmt::format("member: {} in Acd: {}", name, number)};
    return adding ? addMember(db, apps, member) : deleteMember(apps, member);
}

// The acd's queue and its members are read under the acd's lock, taken before its members' and held until the last is
// done, so that two changes of the same members come one after the other.
std::string updateMemberState(Sql& db, Sql& apps, std::string_view number, const Words& words) {
    const Numbers members(words[5], {.widest = widestLaterRange});
    if (members.isMalformed()) {
        return "error- number range should be numbric\n";
    }
    const NumberLock acd(db, number);
    return members.each([&](const std::string& name) {
        return attemptSql({.log = tierLog},
                          [&] { return updateAcdMember(db, apps, number, name, words.is(4, "add")); });
    });
}

}  // namespace

std::string switchacd::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    const Numbers numbers(words[2]);
    if (numbers.isMalformed()) {
        return badRange;
    }
    const Failure failure{.log = "Exception at update Error:"};
    if (words.is(3, "member") && words.isOneOf(4, {"add", "delete"}) && words.size() > 5) {
        return change(failure, [&](Sql& db) {
            Sql apps = _objapp.gettavroAppsConnection();
            return gatherReplies(numbers, failure,
                                 [&](const std::string& number) { return updateMemberState(db, apps, number, words); });
        });
    }
    // A number of any kind can be given a DID this way.
    if (words.is(3, "did")) {
        if (!isDidWord(words[4])) {
            return didRefusal;
        }
        return changeEach(numbers, failure, [&](Sql& db, const std::string& number) {
            return attempt(didFailure(number, words[4]),
                           [&] { return giveDid(db, number, words[4]).value_or(notAvailable(number)); });
        });
    }
    const Option* option = findWord(options, words[3]);
    if (!option) {
        return unknownKeywordUsage();
    }
    if (const auto refusal = option->refusalBeforeQueueing(words[4])) {
        return *refusal;
    }
    return changeEach(numbers, failure,
                      [&](Sql& db, const std::string& number) { return updateOption(db, number, *option, words); });
}

}  // namespace trelvon
