#pragma once

#include "platform/descriptor.h"

#include <chrono>
#include <string>
#include <string_view>

namespace trelvon {

// A fixed path of the installation, such as /etc/default/tavro, with TRELVON_ROOT in front when that is set.
std::string systemPath(std::string_view fixedPath);

// Throws std::runtime_error, as do the others when they fail.
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
// A reader sees the old content or the new, never a mixture. A file that is replaced keeps its mode and, as far as
// this process may set it, its owner.
void replaceFile(const std::string& path, std::string_view content);
// False when there was no such file.
bool removeFile(const std::string& path);
// Removes the temporary files that replaceFile left in the directory when its process died before renaming them.
// Only for a directory whose every writer holds its DirectoryLock, and only while holding it.
void removeLeftTemporaries(const std::string& directory);

// Waits until no other thread or process holds the directory's lock. Not recursive. Any account that may open the
// directory may take the lock, so the wait has a bound: it gives up, and throws std::runtime_error, once it has lasted
// so long, or at once when the descriptor `stop` is readable or turns so; a negative one is passed over.
class DirectoryLock {
public:
    DirectoryLock(const std::string& directory, std::chrono::milliseconds patience, int stop);
    ~DirectoryLock();

private:
    Descriptor directory_;
};

}  // namespace trelvon
