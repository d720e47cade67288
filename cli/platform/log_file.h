#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace trelvon {

// A log file that several processes write and roll over. It is opened for each line, so none of them is left writing
// to a file that another has renamed, as log rotation does.
//
// The folder may belong to another account than this process's, which can put anything there under the log's name.
// So a line goes only into a regular file that has no other name and belongs to root, to the folder's owner, to this
// process, where the folder's group may write the folder to one of that group, or to the account that runs the
// services where it writes the folder by another entry of its ACL: never through a link, or into a file that another
// account renamed into the folder. No line waits for another writer, nor for a lock that another account can hold.
struct LogFile {
    std::string path;
    // Rolling by time: the suffix of the period in which a moment lies, such as ".2026-03-01".
    std::function<std::string(std::time_t)> periodSuffix;
    // Rolling by size, unless 0: a full file becomes path.1, that one path.2, and so on.
    std::int64_t maxSize = 0;
    int backups = 1;
    // The account that runs the services, whose folder a missing one is made, mode 750, by a process that may give
    // it away. Unless it is empty or unknown, the folder is this process's own.
    std::string folderAccount;

    // Makes the folder when it is missing, and those above it mode 755. A file that it makes has the folder's group
    // as far as this process may give it that, which may write it only where it may write the folder, by its own
    // entry and not an ACL's mask: mode 660, or else 640, whatever the umask. One that root makes belongs to the
    // folder's owner; where the services' account writes the folder by another entry than the owner's or the group's
    // (an ACL's named entry for it or a group of its, or that of all others), it belongs to that account, so that
    // root and the services write it whichever made it. A process of another account makes none that the services'
    // account could not write, where that may write the folder and make it. Throws std::runtime_error.
    void append(std::string_view line) const;
};

}  // namespace trelvon
