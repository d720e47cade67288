#include "frontends/modules.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"

namespace trelvon {
namespace {

std::string systemCreate(Sql& db, const std::string& key) {
    const auto approved = db.execute(
        "UPDATE pbx.t_trelvoncommandslog SET executed = 'N', approvedon = now()"
        " WHERE outputfilename = $1 AND executed NOT IN ('Y', 'N')",
        key);
    return approved > 0 ? "command executed for system approval successfully!! command id:" + key
                        : "command not executed for system approval command id:" + key;
}

// The program's output as one line.
std::string processCmd(std::string_view program, std::string failureLog,
                       std::chrono::milliseconds limit = programTimeLimit) {
    return attempt({.log = std::move(failureLog), .reply = "-error failed"},
                   [&] { return join(splitLines(runProgram({systemPath(program)}, {}, limit).output), ""); });
}

// Applying the pending changes can restart the exchange's services, which takes longer than a query.
constexpr std::chrono::minutes applyChangesTimeLimit{2};

}  // namespace

std::string system::create(const Words& words) {
    if (words.size() < 3) {
        return "error-system command use: system approval 'value'";
    }
    return change({.log = fmt::format("Exception at system approval for[{}] message:", words[2]),
                   .verbLog = "Exception at system approval Error:"},
                  [&](Sql& db) { return systemCreate(db, words[2]); });
}

std::string system::systemApply_Changes(const Words& /*words*/) {
    return processCmd("/usr/bin/apply_changes", "systemapplychanges failed:", applyChangesTimeLimit);
}

std::string system::systemBookmark(const Words& /*words*/) {
    return processCmd("/usr/bin/sipserver_bookmarks", "systembookmark failed:");
}

}  // namespace trelvon
