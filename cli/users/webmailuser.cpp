#include <algorithm>

#include "core/kit.h"
#include "core/stopping.h"
#include "platform/files.h"
#include "platform/process.h"
#include "users/modules.h"

namespace trelvon {
namespace {

// The comment field by which a mail account is known.
constexpr char mailMark[] = "mailuser";

// Any other name could be read as an option, leave /home, or name a second account to chpasswd.
bool isAccountName(std::string_view name) {
    return consistsOf(toLower(name), "abcdefghijklmnopqrstuvwxyz0123456789._-") && !name.starts_with('-') &&
           !name.starts_with('.');
}

void runOrThrow(const std::vector<std::string>& argv, std::string_view input = {}) {
    if (const ProcessResult result = runProgram(argv, input); result.status != 0) {
        throw std::runtime_error(
            fmt::format("{} ended with status {}: {}", argv[0], result.status, trim(result.errors)));
    }
}

std::string accountsFile() {
    return systemPath("/etc/passwd");
}

bool isListed(const std::string& name) {
    const std::string file = accountsFile();
    return fileExists(file) && std::ranges::any_of(splitLines(readFile(file)), [&](const std::string& line) {
               return line.starts_with(name + ':');
           });
}

// A create runs adduser, chpasswd and, when it fails, deluser, each within its time limit; a create that waits for
// another one gives up a little after that.
constexpr std::chrono::milliseconds otherCreatePatience = 3 * programTimeLimit + std::chrono::seconds(5);

std::string webmailCreateUser(const std::string& name, std::string_view password) {
    // Creates, in this process and others, take turns on the folder of the account file, so that what one finds there
    // stays its own until it has ended: one that fails removes only an account that it made itself, never one that
    // another create made in the meantime.
    const DirectoryLock oneCreateAtATime(systemPath("/etc"), otherCreatePatience, stopNotice());
    const bool wasListed = isListed(name);
    const std::vector<std::string> adduser{"adduser",       "--quiet", "--disabled-password", "--shell",
                                           "/sbin/nologin", "--home",  "/home/" + name,       "--gecos",
                                           mailMark,        name};
    try {
        runOrThrow(adduser);
        runOrThrow({"chpasswd"}, fmt::format("{}:{}\n", name, password));
    } catch (const std::exception&) {
        // adduser may have written the account before it failed, ran out of time or was stopped, and an account
        // without its password could never be made again. Its home stays: adduser takes a folder that is there
        // already, and what it holds may not be the account's.
        attempt({.log = fmt::format("The account {} that the failed create made cannot be removed: ", name)}, [&] {
            if (!wasListed && isListed(name)) {
                runOrThrow({"deluser", "--quiet", name});
            }
            return "";
        });
        throw;
    }
    objlog.debug("Command: {} and chpasswd Executed successfully", join(adduser, " "));
    return "";
}

std::string webmailReadUser() {
    std::string names;
    for (const std::string& line : splitLines(readFile(accountsFile()))) {
        if (contains(line, mailMark)) {
            names += line.substr(0, line.find(':')) + '\n';
        }
    }
    return names;
}

}  // namespace

std::string WebmailUser::create(const Words& words) {
    if (words.size() < 5 || words[2].empty() || words[4].empty()) {
        return "error-webmailuser command use: webmailuser create 'username' pwd 'enter password'";
    }
    if (!words.is(3, "pwd") || !isAccountName(words[2]) || hasControlCharacter(words[4])) {
        return "error-webmailuser command use: webmailuser create 'username(No space allowed)' pwd 'enter password'";
    }
    return attempt({.log = "Exception at webmailCreateUser Error: ", .reply = "error at webmailuser create\n"},
                   [&] { return webmailCreateUser(words[2], words[4]); });
}

std::string WebmailUser::read(const Words& words) {
    if (words.size() < 3) {
        return "error-webmailuser command use: webmailuser read all";
    }
    return attempt({.log = "Exception at webmailReadUser Error: "}, webmailReadUser);
}

}  // namespace trelvon
