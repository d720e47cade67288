#pragma once

#include <functional>

#include "core/app_config.h"
#include "core/numbering.h"
#include "core/options.h"
#include "core/words.h"

// `extension update NUMBER OPTION VALUE...`: what the families of options in update_*.cpp share with the frame.
namespace trelvon {

// One command, with all that is the same for its numbers. Each database connects when a statement first needs it.
class Update {
public:
    Update(Sql& db, const Words& words) : db(db), words(words) {}

    // Words 3 and 4, as typed.
    const std::string& option() const { return words[3]; }
    const std::string& value() const { return words[4]; }
    // The SIP domain, read once. Empty when none is set, which is logged; the reply is then noSipDomainReply.
    const std::string& domain();
    // The option's one look-up of its value: the first number that needs it asks, and the others get the same answer.
    using Found = std::optional<std::string>;
    Found lookUpOnce(const std::function<Found()>& lookUp) { return found_ ? *found_ : found_.emplace(lookUp()); }

    const appConfig& config = appConfig::getInstance();
    Sql& db;
    Sql apps = config.gettavroAppsConnection();
    MySql hss = config.getHssDBMysqlConnection();
    const Words& words;
    // A handler sets it to have the switch reloaded after the last number.
    bool needsReload = false;
    // Whether the main database has a mailbox table too, once that has been asked.
    std::optional<bool> mainHasMailboxes;
    // The lock of the member group that the numbers join, taken before theirs and held until the last is done.
    std::optional<GroupLock> group;

private:
    std::optional<std::string> domain_;
    std::optional<Found> found_;
};

// The numbers for which a handler runs.
enum class Walk {
    each,           // of a range; a single one as typed
    eachFirstPart,  // the same, but a single one without the dashes at its end
    once,           // word 2 as typed, even a range
    onceFirstPart,  // word 2 up to its first dash
    system,         // once, for a word 2 that names no number: the handler locks each number that it changes
};

enum class Reload { whenNeeded, always };

// The whole reply of a command that is neither queued nor executed.
using Refusal = std::optional<std::string>;

// What a family makes of a line that names one of its options.
struct UpdatePlan {
    // The reply for one number, which it changes holding the number's lock. It answers its own failures: what it
    // throws ends the whole command.
    std::function<std::string(Update&, const std::string& number)> handler;
    Walk walk = Walk::each;
    Refusal refusal;
    Reload reload = Reload::whenNeeded;
    // Takes the locks of what every number's change stands on, such as the group that they join, before the first
    // number's lock: they are held to the end of the command.
    void (*lockFirst)(Update&) = nullptr;
};

// The row of an option with a handler of its own.
struct UpdateOption {
    std::string_view word;
    std::string (*handler)(Update&, const std::string& number);
    Walk walk = Walk::each;
    Refusal (*check)(const Words&) = nullptr;
    Reload reload = Reload::whenNeeded;
    void (*lockFirst)(Update&) = nullptr;
};

template <std::size_t size>
std::optional<UpdatePlan> planFrom(const UpdateOption (&options)[size], const Words& words) {
    const UpdateOption* row = findWord(options, words[3]);
    if (!row) {
        return std::nullopt;
    }
    return UpdatePlan{row->handler, row->walk, row->check ? row->check(words) : std::nullopt, row->reload,
                      row->lockFirst};
}

// The same for a table of another kind, whose rows have a `word` and a `walk` and share one handler.
template <typename TableRow, std::size_t size>
std::optional<UpdatePlan> planFrom(const TableRow (&options)[size], const Words& words,
                                   std::string (*handler)(Update&, const std::string& number, const TableRow&)) {
    const TableRow* row = findWord(options, words[3]);
    if (!row) {
        return std::nullopt;
    }
    return UpdatePlan{[=](Update& update, const std::string& number) { return handler(update, number, *row); },
                      row->walk};
}

// The families, each in the file of its name. Each answers nothing for a line that is not its own.
std::optional<UpdatePlan> planColumns(const Words& words);
std::optional<UpdatePlan> planDirectoryFile(const Words& words);
std::optional<UpdatePlan> planEquipment(const Words& words);
std::optional<UpdatePlan> planHours(const Words& words);
std::optional<UpdatePlan> planIncoming(const Words& words);
std::optional<UpdatePlan> planOrganisation(const Words& words);
std::optional<UpdatePlan> planPaging(const Words& words);
std::optional<UpdatePlan> planQueues(const Words& words);
std::optional<UpdatePlan> planRankedClasses(const Words& words);
std::optional<UpdatePlan> planHandsets(const Words& words);
std::optional<UpdatePlan> planAgentLogin(const Words& words);
std::optional<UpdatePlan> planCallClasses(const Words& words);
std::optional<UpdatePlan> planIms(const Words& words);
std::optional<UpdatePlan> planModes(const Words& words);
std::optional<UpdatePlan> planNames(const Words& words);
std::optional<UpdatePlan> planPasswords(const Words& words);
std::optional<UpdatePlan> planRemoteUsers(const Words& words);
std::optional<UpdatePlan> planServices(const Words& words);
std::optional<UpdatePlan> planTargets(const Words& words);

// `extension update restore ...`, which names no number.
UpdatePlan planSystemRestore(const Words& words);

// The usage texts for a line that is too short, and for one that names no option.
std::string updateUsage();
std::string unknownOptionUsage();

}  // namespace trelvon
