#include "conference/modules.h"
#include "conference/paging_number.h"

namespace trelvon {
namespace {

constexpr Option options[] = {
    {"number", "data", resetsTo(""), Label{"Emergency Conference"}},
    {"name", "name", resetsTo(""), Label{"Emergency Conferenc"}},
    {"wavfilename", "wavfilename", resetsTo(""), Label{"Emergency Conferenc"}},
};

constexpr Cell cells[] = {
    {"\n%10s %5s\n", "name:", "name"},
    {"%10s %5s\n", "wavfilename:", "wavfilename"},
};

constexpr PagingKind emergencyConferences{
    .word = "emergencyconference",
    .extensionType = "ec",
    .table = {"pbx.extensions", "extension", "extension_type = 'ec'"},
    .findOption = [](std::string_view word) { return findWord(options, word); },
    .updateUsage =
        "error-emergencyconference command use: emergencyconference update 'ext-number' number"
        " 'reset/(number/multiple number comma seperated)'\n"
        "or emergencyconference update 'ext-number' name 'name/reset'\n",
    .lastLineForTooFewWords = "or emergencyconference update 'ext-number' wavfilename 'value/reset' \n",
    .lastLineForUnknownOption = "or emergencyconference update 'ext-number' wavfilename 'value/reset'\n",
    .cells = cells,
    .title = "Emergency Conference",
    .titleWhenCreated = "Emergency Conference",
    .titleWhenNotUpdated = "Emergency Conferenc",
    .titleWhenMissing = "Emergencyconference",
    .creator = "createEmergencyConf",
    .reader = "readEmergencyConf",
    .updater = "updateEmergencyConf",
    .deleter = "deleteEmergencyConf",
};

}  // namespace

EmergencyConference::EmergencyConference(bool queued) : PagingNumber(queued, emergencyConferences) {}

}  // namespace trelvon
