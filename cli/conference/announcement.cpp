#include "conference/modules.h"
#include "conference/paging_number.h"
#include "core/checks.h"

namespace trelvon {
namespace {

constexpr Label title{"Announcement"};

constexpr Option options[] = {
    {"number", "data", resetsTo(""), title},
    {"name", "name", resetsTo(""), title},
    {"autoanswer", "autolift", as::onOff, title,
     Check{isOnOrOff, "error use command: announcement update 'ext-number' autoanswer 'on/off'\n", Check::onExecution}},
    {"wavfilename", "wavfilename", resetsTo(""), title},
};

constexpr Cell cells[] = {
    {"\t| %10s %5s\n", "Answer Mode:", "autolift", shown::onOrOff},
    {"%10s %5s\n", "name:", "name"},
    {"%10s %5s\n", "wavfilename:", "wavfilename"},
};

constexpr PagingKind announcements{
    .word = "announcement",
    .extensionType = "pa",
    .table = {"pbx.extensions", "extension", "extension_type = 'pa'"},
    .findOption = [](std::string_view word) { return findWord(options, word); },
    .updateUsage =
        "error-announcement command use: announcement update 'ext-number' number"
        " 'reset/(number/multiple number comma seperated)'\n"
        "or announcement update 'ext-number' name 'name/reset'\n"
        "or announcement update 'ext-number' autoanswer 'on/off'\n",
    .lastLineForTooFewWords = "or announcement update 'ext-number' wavfilename'value/reset'\n",
    .lastLineForUnknownOption = "or announcement update 'ext-number' wavfilename 'value/reset'\n",
    .cells = cells,
    .title = title.text,
    .titleWhenCreated = "announcement",
    .titleWhenNotUpdated = title.text,
    .titleWhenMissing = title.text,
    .creator = "createAnnouncement",
    .reader = "readAnnouncement",
    .updater = "updateAnnouncement",
    .deleter = "DeleteAnnouncement",
};

}  // namespace

Announcement::Announcement(bool queued) : PagingNumber(queued, announcements) {}

}  // namespace trelvon
