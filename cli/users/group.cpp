#include "core/kit.h"
#include "users/modules.h"

namespace trelvon {
namespace {

std::string sixToALine(const Rows& rows, std::string_view heading, std::string_view whenEmpty) {
    return listing({.entry = "%d- %s\t", .perLine = 6, .heading = heading, .whenEmpty = whenEmpty}, rows) + '\n';
}

std::string readAllGroup(Sql& db, std::string_view name) {
    if (isAll(name)) {
        return sixToALine(
            db.query(
                "SELECT ext_groupid FROM pbx.extensions WHERE coalesce(ext_groupid, '') <> '' GROUP BY ext_groupid"),
            "Group details: \n\n", "No Group exist ");
    }
    return sixToALine(db.query("SELECT extension FROM pbx.extensions WHERE ext_groupid = $1", name),
                      fmt::format("Extension details:{}\n\n", name),
                      fmt::format("No Extension exist of Group- {}", name));
}

}  // namespace

std::string group::read(const Words& words) {
    if (words.size() < 3) {
        return "error-group command use: group read 'all/group'";
    }
    const Failure failure{.log = "Exception at readAllGroup message:",
                          .reply = " Failed to read information - " + words[2],
                          .verbLog = ""};
    return show(failure, [&](Sql& db) {
        try {
            return readAllGroup(db, words[2]);
        } catch (const ConnectionError& error) {
            // The bare reason has a line of its own, before the frame's.
            objlog.error("{}", error.what());
            throw;
        }
    });
}

}  // namespace trelvon
