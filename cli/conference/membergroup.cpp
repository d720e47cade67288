#include <algorithm>
#include <list>

#include "conference/modules.h"
#include "core/kit.h"
#include "extension/removal.h"

namespace trelvon {
namespace {

using tables::memberGroups;

constexpr char createUsage[] =
    "error-membergroup command use: membergroup create 'groupcode' 'groupname' 'parentgroup'\n"
    "or membergroup create 'groupcode' 'groupname'";

constexpr char updateUsage[] =
    "error-membergroup command use: membergroup update 'groupcode' groupname 'enter name/reset'\n"
    "or membergroup update 'groupcode' parentgroup 'enter groupcode/reset'\n";

constexpr char notCreated[] = "Issue at Membergroup creation";

constexpr char deleteFailed[] = "Exception at memberGroupDelete Error: ";
constexpr char deleteAllFailed[] = "Exception at deleteAllMember Error: ";

constexpr Option options[] = {
    {"groupname", "groupname", resetsTo("")},
    {"parentgroup", "parentgroup", resetsTo("")},
};

// The operands of a line that holds quotes, each quoted one with its blanks; nothing when a quote has no partner, or
// does not stand against a blank or an end of the line, for the operands could then be told apart only by guessing.
std::optional<std::vector<std::string>> typedOperands(std::string_view line) {
    std::vector<std::string> operands;
    for (std::size_t at = line.find_first_not_of(' '); at != std::string_view::npos;
         at = line.find_first_not_of(' ', at)) {
        const bool quoted = line[at] == '"';
        const std::size_t end = quoted ? line.find('"', at + 1) : std::min(line.find(' ', at), line.size());
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view operand = quoted ? line.substr(at + 1, end - at - 1) : line.substr(at, end - at);
        at = quoted ? end + 1 : end;
        if (contains(operand, "\"") || (at < line.size() && line[at] != ' ')) {
            return std::nullopt;
        }
        operands.emplace_back(operand);
    }
    return operands;
}

struct NewGroup {
    std::string code;
    std::string name;
    std::string parent;
};

// Nothing when the line does not name a code and a name.
std::optional<NewGroup> newGroup(const Words& words) {
    if (!contains(words.line(), "\"")) {
        return words.size() < 4 ? std::nullopt
                                : std::optional(NewGroup{words[2], words[3], std::string(words.orEmpty(4))});
    }
    // The object word and the verb come first.
    const auto operands = typedOperands(words.line());
    if (!operands || operands->size() < 4 || (*operands)[2].empty() || (*operands)[3].empty()) {
        return std::nullopt;
    }
    return NewGroup{(*operands)[2], (*operands)[3], operands->size() > 4 ? (*operands)[4] : ""};
}

// The key of the lock of every group, which no group can have as its code.
constexpr std::string_view everyGroupsKey = "all";

// The locks of the groups that a delete sweeps, held from its check that they exist until they are gone, so that no
// number joins one meanwhile: the delete of every group holds the lock of every group too, before theirs. They are
// held on a connection of their own, which no number's commit uses, so that they outlive a number's commit whose
// connection is lost, and the late step that follows it. Nothing but this connection's own statements shows that it
// is lost, so the sweep asks it before each number, and the groups go on it, where a lost lock fails the write.
class GroupLocks {
public:
    explicit GroupLocks(const std::optional<std::string>& code) {
        if (code) {
            held_.emplace_back(holder_, *code);
        } else {
            held_.emplace_back(holder_, everyGroupsKey);
            for (const std::string& each :
                 holder_.column("SELECT groupcode FROM pbx.m_groupmaster ORDER BY groupcode")) {
                held_.emplace_back(holder_, each);
            }
        }
        // A lock whose answer was lost holds nothing: no work stands on it.
        requireHeld();
    }

    // The locks go only with their session, which took them all after the first: while it holds the first, it
    // holds them all.
    void requireHeld() const { held_.front().requireHeld(); }

    // The connection of the writes that stand on the locks to their commit.
    Sql& holder() { return holder_; }

private:
    Sql holder_ = appConfig::getInstance().getDbConnection();
    std::list<GroupLock> held_;
};

std::string noSuchGroup(std::string_view code) {
    return fmt::format("Membergroup code -> {} does not exists", code);
}

std::string memberGroupCreate(Sql& db, std::string_view code, std::string_view name, std::string_view parent) {
    // The only way to delete such a group would be the command that deletes every group.
    if (isAll(code)) {
        return notCreated;
    }
    // No group is made while every group is deleted, whose numbers could then join one that the delete takes.
    const GroupLock everyGroup(db, everyGroupsKey);
    if (memberGroups.has(db, code)) {
        return fmt::format("Membergroup code-> {} already exists", code);
    }
    if (db.execute("INSERT INTO pbx.m_groupmaster (groupcode, groupname, parentgroup) VALUES ($1, $2, $3)", code, name,
                   parent) == 0) {
        return notCreated;
    }
    return fmt::format("Membergroup code -> {} created successfully", code);
}

std::string memberGroupUpdate(Sql& db, const Option& option, const Words& words) {
    const std::string& code = words[2];
    const std::string value = option.word == "groupname" ? words.restAsTyped(4) : words[4];
    if (!memberGroups.has(db, code)) {
        return noSuchGroup(code);
    }
    if (!option.store(db, memberGroups, code, value)) {
        return fmt::format("Issue at {} update", option.word);
    }
    return fmt::format("{} -> {} updated successfully", option.word, value);
}

// Removes the members of the groups that the condition takes; true when every one is gone. Where the locks are lost
// meanwhile, it throws before the next member.
bool removeMembers(Removal& removal, const GroupLocks& locks, SqlText condition, const std::optional<std::string>& code,
                   std::string_view failureLog, std::string_view codeAsTyped) {
    const SweepOutcome outcome =
        sweepNumbers(removal, {.condition = SqlText::compose("groupcode <> '' AND groupcode {}", {condition}),
                               .parameter = code,
                               .fileLog = "Exception at memberGroupExtXmlDelete Error: ",
                               .recordsLog = failureLog,
                               .requireLocks = [&] { locks.requireHeld(); }});
    if (outcome.removed > 0) {
        objlog.debug("Extensions having groupcode -> {} deleted successfully", codeAsTyped);
    } else if (code) {
        objlog.debug("Extensions with groupcode -> {} does not exists", codeAsTyped);
    }
    return outcome.isWhole();
}

// The groups go last, once all their members are gone: the command run again after a kill finds the rest.
std::string memberGroupDelete(Sql& db, const std::string& code) {
    GroupLocks locks(code);
    if (!memberGroups.has(db, code)) {
        return noSuchGroup(code);
    }
    Removal removal(db);
    if (!removeMembers(removal, locks, "= $1", code, deleteFailed, code)) {
        return "";
    }
    // Another delete of the group may have come first.
    if (!memberGroups.remove(locks.holder(), code)) {
        return noSuchGroup(code);
    }
    return fmt::format("Membergroup code -> {} deleted successfully", code);
}

std::string deleteAllMember(Sql& db, std::string_view wordAsTyped) {
    GroupLocks locks(std::nullopt);
    Removal removal(db);
    if (!removeMembers(removal, locks, "IN (SELECT groupcode FROM pbx.m_groupmaster)", std::nullopt, deleteAllFailed,
                       wordAsTyped)) {
        return "\n";
    }
    locks.holder().execute("TRUNCATE TABLE pbx.m_groupmaster");
    return "Member Group : All members deleted successfully\n";
}

}  // namespace

bool MemberGroup::hasQuotedOperands(const Words& words) {
    return contains(words.line(), "\" \"");
}

std::string MemberGroup::create(const Words& words) {
    const auto group = newGroup(words);
    if (!group) {
        return createUsage;
    }
    return change({.log = "Exception at memberGroupCreate Error: "},
                  [&](Sql& db) { return memberGroupCreate(db, group->code, group->name, group->parent); });
}

std::string MemberGroup::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    return change({.log = "Exception at memberGroupUpdate Error"}, [&](Sql& db) {
        const Option* option = findWord(options, words[3]);
        return option ? memberGroupUpdate(db, *option, words) : updateUsage;
    });
}

std::string MemberGroup::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-membergroup command use: membergroup delete 'groupcode/all'";
    }
    if (isAll(words[2])) {
        return change({.log = deleteAllFailed, .reply = "\n"}, [&](Sql& db) { return deleteAllMember(db, words[2]); });
    }
    return change({.log = deleteFailed}, [&](Sql& db) { return memberGroupDelete(db, words[2]); });
}

}  // namespace trelvon
