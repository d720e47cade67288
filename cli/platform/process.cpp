#include "platform/process.h"

#include "platform/descriptor.h"
#include "platform/text.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

namespace trelvon {
namespace {

std::vector<char*> argumentPointers(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        throw std::runtime_error("no program to run");
    }
    std::vector<char*> pointers;
    for (const std::string& argument : argv) {
        if (argument.find('\0') != std::string::npos) {
            throw std::runtime_error("a program argument holds a NUL character");
        }
        pointers.push_back(const_cast<char*>(argument.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

enum class Group { shared, own };

enum class Language { ours, fixed };

// This process's environment, where asked with the C locale in place of any other. A program's output is then in
// the words and forms that the code reading it knows, whatever language the operator's environment names: no
// translated message of a database client can pass for success, nor a failure for one. LANGUAGE goes too, as some
// programs read it before the locale.
std::vector<std::string> environmentFor(Language language) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view entry(*variable);
        if (language == Language::ours || !(entry.starts_with("LC_ALL=") || entry.starts_with("LANGUAGE="))) {
            variables.emplace_back(entry);
        }
    }
    if (language == Language::fixed) {
        variables.emplace_back("LC_ALL=C");
    }
    return variables;
}

// A folder that holds nothing, for one program to run in, removed once it has ended. Some programs are shell scripts
// that pass their operands on unquoted, so that their shell expands `*`, `?` and `[` against the folder that they run
// in: in this one, no such pattern matches, and an operand reaches them whole, whatever the operator's folder holds.
// Each program has one of its own, so that nothing that a program running beside it leaves can match either. mkdtemp
// makes it with a name that nobody can guess and take first; it is then made read-only, so that no other account, nor
// the program unless it runs as root, can put a name in it. The child enters it through a descriptor, so that a
// rename of a path on the way cannot lead it elsewhere.
class EmptyFolder {
public:
    EmptyFolder() : path_(made()), folder_(open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
        if (!folder_ || fchmod(folder_.get(), S_IRUSR | S_IXUSR | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH) != 0) {
            const int failure = errno;
            rmdir(path_.c_str());
            errno = failure;
            throwSystemError("Cannot prepare the empty folder " + path_);
        }
    }
    EmptyFolder(const EmptyFolder&) = delete;
    EmptyFolder& operator=(const EmptyFolder&) = delete;
    // A folder that a program running as root has put something in stays, as it is not this process's to empty.
    ~EmptyFolder() { rmdir(path_.c_str()); }

    int descriptor() const { return folder_.get(); }

private:
    // In the folder that TMPDIR names, or in /tmp where it names none that one can be made in: the folder is only a
    // place where nothing lies, and a program must not fail for want of it.
    static std::string made() {
        std::error_code unnamed;
        std::vector<std::filesystem::path> folders;
        if (std::filesystem::path named = std::filesystem::temp_directory_path(unnamed); !unnamed) {
            folders.push_back(std::move(named));
        }
        if (folders.empty() || folders.front() != "/tmp") {
            folders.emplace_back("/tmp");
        }
        std::string pattern;
        for (const std::filesystem::path& folder : folders) {
            pattern = (folder / "trelvon-program.XXXXXX").string();
            if (mkdtemp(pattern.data()) != nullptr) {
                return pattern;
            }
        }
        throwSystemError("Cannot make an empty folder for a program in " + pattern);
    }

    std::string path_;
    Descriptor folder_;
};

// The child gets the streams as its descriptors 0, 1 and 2, no other, and none of this process's signal settings.
// In a group of its own, the child's process id is the group's. Given a folder, the child runs in it.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<int>& streams, Group group = Group::shared,
            Language language = Language::ours, const EmptyFolder* folder = nullptr) {
    const std::vector<char*> arguments = argumentPointers(argv);
    const std::vector<std::string> variables = environmentFor(language);
    std::vector<char*> environment;
    for (const std::string& variable : variables) {
        environment.push_back(const_cast<char*>(variable.c_str()));
    }
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int target = 0; const int stream : streams) {
        posix_spawn_file_actions_adddup2(&actions, stream, target++);
    }
    if (folder != nullptr) {
        posix_spawn_file_actions_addfchdir_np(&actions, folder->descriptor());
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (group == Group::own) {
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes, flags);

    pid_t child = 0;
    const int failure = posix_spawnp(&child, arguments[0], &actions, &attributes, arguments.data(), environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) {
        errno = failure;
        throwSystemError("Cannot run program \"" + argv[0] + "\"");
    }
    return child;
}

// Nothing while the child runs, which only WNOHANG can tell.
std::optional<int> reap(pid_t child, int options) {
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, options)) < 0) {
        if (errno != EINTR) {
            throwSystemError("waitpid");
        }
    }
    if (ended == 0) {
        return std::nullopt;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// One output stream of a child.
class Capture {
public:
    explicit Capture(std::string& text) : Capture(text, makePipe()) {}

    int childEnd() const { return childEnd_.get(); }
    void closeChildEnd() { childEnd_.close(); }
    bool isOpen() const { return static_cast<bool>(ownEnd_); }
    pollfd watch() const { return {.fd = ownEnd_.get(), .events = POLLIN}; }

    // Takes what the pipe holds now, without waiting for more, and keeps it up to programStreamLimit.
    void collect() {
        if (!isOpen()) {
            return;
        }
        int waiting = 0;
        ioctl(ownEnd_.get(), FIONREAD, &waiting);
        // At least one read, which tells of the stream's end.
        for (std::size_t left = std::max(waiting, 1); left > 0;) {
            std::array<char, 16 * 1024> block;
            const ssize_t size = read(ownEnd_.get(), block.data(), std::min(left, block.size()));
            if (size <= 0) {
                if (size == 0) {
                    ownEnd_.close();
                }
                return;
            }
            text_.append(block.data(), std::min(static_cast<std::size_t>(size), programStreamLimit - text_.size()));
            left -= std::min(left, static_cast<std::size_t>(size));
        }
    }

private:
    Capture(std::string& text, std::array<int, 2> ends) : text_(text), ownEnd_(ends[0]), childEnd_(ends[1]) {}

    static std::array<int, 2> makePipe() {
        std::array<int, 2> ends{};
        if (pipe2(ends.data(), O_CLOEXEC) != 0) {
            throwSystemError("pipe");
        }
        fcntl(ends[0], F_SETFL, O_NONBLOCK);
        return ends;
    }

    std::string& text_;
    Descriptor ownEnd_;
    Descriptor childEnd_;
};

using Clock = std::chrono::steady_clock;

// The descriptor that tells of a stop; negative while there is none, which poll() passes over.
std::atomic<int> stopDescriptor = -1;
// When the programs of a stopping process must have ended, as a count of the clock's ticks; zero before a stop.
std::atomic<Clock::rep> stopDeadline = 0;
static_assert(std::atomic<Clock::rep>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");

bool isReadable(int descriptor) {
    pollfd watch{.fd = descriptor, .events = POLLIN};
    return descriptor >= 0 && poll(&watch, 1, 0) > 0 && (watch.revents & POLLIN) != 0;
}

enum class Ending { ended, pastDeadline, stopped };

struct Wait {
    Ending ending = Ending::ended;
    int status = 0;
};

// A daemon that the child leaves behind keeps the pipes open, so the child's own end is watched for as well. Past the
// deadline or at a stop, the child's group is killed, and its status does not count: the child was started in a group
// of its own. A child that writes without end is read all the same, and killed at the deadline.
Wait collectUntilEnded(pid_t child, Capture& output, Capture& errors, Clock::time_point deadline, int stop) {
    constexpr int lookEveryMilliseconds = 50;
    // Wakes the wait as the child ends, so that a call does not last until the next look.
    const Descriptor childEnd(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
    while (true) {
        // A stream that is closed is not watched, nor is a child's end that the system cannot give.
        pollfd waits[] = {
            output.watch(), errors.watch(), {.fd = childEnd.get(), .events = POLLIN}, {.fd = stop, .events = POLLIN}};
        poll(waits, std::size(waits), lookEveryMilliseconds);
        const std::optional<int> status = reap(child, WNOHANG);
        output.collect();
        errors.collect();
        if (status) {
            return {.status = *status};
        }
        const bool stopped = (waits[3].revents & POLLIN) != 0;
        if (stopped || Clock::now() >= deadline) {
            kill(-child, SIGKILL);
            reap(child, 0);
            return {.ending = stopped ? Ending::stopped : Ending::pastDeadline};
        }
    }
}

class IgnoredSignal {
public:
    explicit IgnoredSignal(int number) : number_(number) {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigaction(number_, &ignore, &previous_);
    }
    IgnoredSignal(const IgnoredSignal&) = delete;
    IgnoredSignal& operator=(const IgnoredSignal&) = delete;
    ~IgnoredSignal() { sigaction(number_, &previous_, nullptr); }

private:
    int number_;
    struct sigaction previous_{};
};

// The groups of the programs that run just now, for a process that must end at once.
std::array<std::atomic<pid_t>, 64> runningGroups{};
static_assert(std::atomic<pid_t>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");

// Holds a program's group in runningGroups while the program runs; with every place taken, the group goes unlisted.
class ListedGroup {
public:
    explicit ListedGroup(pid_t group) {
        for (std::atomic<pid_t>& place : runningGroups) {
            pid_t free = 0;
            if (place.compare_exchange_strong(free, group)) {
                place_ = &place;
                return;
            }
        }
    }
    ListedGroup(const ListedGroup&) = delete;
    ListedGroup& operator=(const ListedGroup&) = delete;
    ~ListedGroup() {
        if (place_ != nullptr) {
            *place_ = 0;
        }
    }

private:
    std::atomic<pid_t>* place_ = nullptr;
};

[[noreturn]] void throwStopped(const std::string& program, bool started) {
    throw ProgramStopped(started ? "\"" + program + "\" was killed, as this process was asked to stop"
                                 : "\"" + program +
                                       "\" was not run, as this process was asked to stop and its time to "
                                       "finish is over");
}

// Nothing before a stop.
std::optional<Clock::time_point> stopsAtDeadline() {
    const Clock::rep ticks = stopDeadline;
    return ticks == 0 ? std::nullopt : std::optional(Clock::time_point{Clock::duration(ticks)});
}

void refuseIfOutOfTime(PeersOfACommand* calls, const std::string& program) {
    if (calls != nullptr && calls->programsOutOfTime.contains(program)) {
        throw std::runtime_error("\"" + program + "\" was not run, as it ran out of time earlier in this command");
    }
}

// As posix_spawnp looks for it: a name with a slash as it is, any other in each folder of PATH.
bool isOnPath(const std::string& program) {
    const auto runnable = [](const std::string& path) {
        struct stat file{};
        return stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode) && access(path.c_str(), X_OK) == 0;
    };
    if (program.find('/') != std::string::npos) {
        return runnable(program);
    }
    const char* const path = std::getenv("PATH");
    return std::ranges::any_of(
        splitKeepingEmpty(path != nullptr ? path : "/bin:/usr/bin", ':'),
        [&](const std::string& folder) { return runnable((folder.empty() ? "." : folder) + "/" + program); });
}

ProcessResult run(const std::vector<std::string>& argv, std::string_view input, std::chrono::milliseconds limit) {
    PeersOfACommand* const calls = PeersOfACommand::current();
    if (!argv.empty()) {
        refuseIfOutOfTime(calls, argv[0]);
    }
    // A stop asked already does not end this program: it is part of what is finished before the process ends, by the
    // stop's deadline.
    const int stop = stopDescriptor;
    const int stopWatched = isReadable(stop) ? -1 : stop;
    Clock::time_point deadline = Clock::now() + limit;
    bool deadlineIsTheStops = false;
    if (const std::optional<Clock::time_point> stopsAt = stopsAtDeadline()) {
        if (Clock::now() >= *stopsAt) {
            throwStopped(argv.empty() ? "" : argv[0], false);
        }
        deadlineIsTheStops = *stopsAt < deadline;
        deadline = std::min(deadline, *stopsAt);
    }
    // Unlike a pipe, a file in memory cannot fill up or raise SIGPIPE when the child does not read it.
    const Descriptor inputFile(memfd_create("input", MFD_CLOEXEC));
    if (!inputFile || !inputFile.writeAll(input) || lseek(inputFile.get(), 0, SEEK_SET) != 0) {
        throwSystemError("program input");
    }
    ProcessResult result;
    Capture output(result.output);
    Capture errors(result.errors);
    const EmptyFolder folder;
    const pid_t child =
        spawn(argv, {inputFile.get(), output.childEnd(), errors.childEnd()}, Group::own, Language::fixed, &folder);
    output.closeChildEnd();
    errors.closeChildEnd();
    const ListedGroup listed(child);
    const Wait wait = collectUntilEnded(child, output, errors, deadline, stopWatched);
    switch (wait.ending) {
        case Ending::pastDeadline:
            if (deadlineIsTheStops) {
                throwStopped(argv[0], true);
            }
            if (calls != nullptr) {
                calls->programsOutOfTime.insert(argv[0]);
            }
            throw TimeLimitExceeded("\"" + argv[0] + "\" ran out of time: it had not ended after " +
                                    std::to_string(limit.count()) + " ms, and was killed");
        case Ending::stopped:
            throwStopped(argv[0], true);
        case Ending::ended:
            break;
    }
    result.status = wait.status;
    return result;
}

}  // namespace

ProcessResult runProgram(const std::vector<std::string>& argv, std::string_view input,
                         std::chrono::milliseconds limit) {
    return run(argv, input, limit);
}

ProcessResult runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    return run(argv, {}, limit);
}

void requireRunnable(const std::string& program) {
    refuseIfOutOfTime(PeersOfACommand::current(), program);
    if (const std::optional<Clock::time_point> stopsAt = stopsAtDeadline(); stopsAt && Clock::now() >= *stopsAt) {
        throwStopped(program, false);
    }
    if (!isOnPath(program)) {
        throw std::runtime_error("\"" + program +
                                 "\" was not run, as PATH holds no program of that name that can be run");
    }
}

void endProgramsOnNotice(int descriptor) noexcept {
    stopDescriptor = descriptor;
}

void endProgramsBy(std::chrono::steady_clock::time_point deadline) noexcept {
    stopDeadline = deadline.time_since_epoch().count();
}

void killProgramsUnderLimit() noexcept {
    for (const std::atomic<pid_t>& place : runningGroups) {
        if (const pid_t group = place; group > 0) {
            kill(-group, SIGKILL);
        }
    }
}

int runInTerminal(const std::vector<std::string>& argv) {
    std::fflush(stdout);
    const IgnoredSignal interrupt(SIGINT);
    const IgnoredSignal quit(SIGQUIT);
    return reap(spawn(argv, {}), 0).value();
}

}  // namespace trelvon
