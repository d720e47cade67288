#include "platform/on_demand.h"

#include "platform/build_identity.h"
#include "platform/http_entry_points.h"
#include "support.h"

#include <dlfcn.h>
#include <fmt/core.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace trelvon {
namespace {

namespace fs = std::filesystem;

TEST(OnDemand, TheBuildTreesProgramLoadsFromTheFolderThatItsRunPathNames) {
    EXPECT_FALSE(onDemandFolder().installed);
    EXPECT_EQ(fs::path(onDemandFolder().path).filename(), "on-demand");
    EXPECT_TRUE(fs::is_regular_file(onDemandFolder().path + "/http.so"));
}

TEST(OnDemand, AnObjectThatIsNotTheOneAskedForIsRefusedByNameBeforeItsCodeRuns) {
    const TemporaryDirectory directory;
    const std::string built = onDemandFolder().path;
    const std::string version = TRELVON_VERSION;
    const std::string build = " build " TRELVON_BUILD;
    struct Case {
        std::string kind;
        std::function<void(const std::string& path)> make;
        std::string refusal;
    };
    const Case cases[] = {
        {"mysql", [&](const std::string& path) { fs::copy_file(built + "/ssh.so", path); },
         "it is ssh " + version + build + ", not mysql " + version + build},
        {"http", [](const std::string& path) { fs::copy_file(OTHER_VERSION_HTTP, path); },
         "it is http 0.0.0" + build + ", not http " + version + build},
        {"http", [](const std::string& path) { fs::copy_file(OTHER_BUILD_HTTP, path); },
         "it is http " + version + " build " OTHER_BUILD ", not http " + version + build},
        {"mysql",
         [&](const std::string& path) {
             fs::copy_file(built + "/mysql.so", path);
             fs::resize_file(path, 4096);
         },
         "cut short at 4096 bytes"},
        {"http", [&](const std::string& path) { fs::create_symlink(built + "/http.so", path); }, "a link"},
        {"http", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "not a regular file"},
        {"http", [](const std::string& path) { std::ofstream(path) << "#!/bin/sh\n"; }, "not a shared object"},
        {"ssh", [](const std::string&) {}, "No such file or directory"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.refusal);
        const std::string folder = directory / std::to_string(&each - cases);
        fs::create_directory(folder);
        const std::string path = folder + "/" + each.kind + ".so";
        each.make(path);
        EXPECT_THAT([&] { loadOnDemandFrom({folder, false}, each.kind); },
                    failsWith("cannot load " + path + ": " + each.refusal));
    }

    // The same files, genuine, load.
    fs::copy_file(built + "/http.so", directory / "http.so");
    const auto* http = static_cast<const HttpEntryPoints*>(loadOnDemandFrom({directory.path(), false}, "http"));
    ASSERT_NE(http, nullptr);
    EXPECT_NE(http->send, nullptr);
}

TEST(OnDemand, AnInstalledObjectIsLoadedOnlyFromFoldersThatOnlyRootCanChange) {
    const TemporaryDirectory directory;
    const std::string folder = directory / "open";
    fs::create_directory(folder);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    fs::copy_file(onDemandFolder().path + "/http.so", folder + "/http.so");
    EXPECT_THAT([&] { loadOnDemandFrom({folder, true}, "http"); }, failsWith("cannot load " + folder + "/http.so: "));
    EXPECT_THAT([&] { loadOnDemandFrom({folder, true}, "http"); },
                failsWith("can be changed by an account other than root"));
    EXPECT_THAT([&] { loadOnDemandFrom({"on-demand", true}, "http"); }, failsWith("not an absolute path"));
}

// Should the file change between the check and the load, the system's loader itself refuses an object of another
// build, before any of its code runs: it refers to a symbol that only a program of its own build defines.
TEST(OnDemand, AnObjectOfAnotherBuildCannotBeLinkedIntoTheProgram) {
    ASSERT_EQ(getenv("TRELVON_FOREIGN_HTTP_STARTED"), nullptr);
    EXPECT_EQ(dlopen(OTHER_BUILD_HTTP, RTLD_NOW | RTLD_LOCAL), nullptr);
    EXPECT_THAT(dlerror(), testing::HasSubstr("undefined symbol: trelvonBuild" OTHER_BUILD));
    EXPECT_EQ(getenv("TRELVON_FOREIGN_HTTP_STARTED"), nullptr);
    // The same code of this build, under another version, links and starts.
    EXPECT_NE(dlopen(OTHER_VERSION_HTTP, RTLD_NOW | RTLD_LOCAL), nullptr) << dlerror();
    EXPECT_NE(getenv("TRELVON_FOREIGN_HTTP_STARTED"), nullptr);
}

// What `body` gives, run in a child in a mount namespace of its own, where /proc is a folder of root's alone on a file
// system of memory, or in a PID namespace of its own that sees the /proc of the one around it, where the process has
// another number. "skipped: why" where the child cannot be made so.
enum class Namespace { withoutProc, withAnothersProc };
std::string inNamespace(Namespace made, const std::function<std::string()>& body) {
    int pipe[2];
    EXPECT_EQ(pipe2(pipe, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) {
        std::string said;
        try {
            const int flags = CLONE_NEWNS | (made == Namespace::withAnothersProc ? CLONE_NEWPID : 0);
            pid_t inner = 0;
            if (unshare(flags) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                (made == Namespace::withoutProc && mount("trelvon-unit", "/proc", "tmpfs", 0, "mode=755") != 0) ||
                (made == Namespace::withAnothersProc && (inner = fork()) < 0)) {
                said = std::string("skipped: ") + std::strerror(errno);
            } else if (inner > 0) {
                int status = 0;
                waitpid(inner, &status, 0);
                _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
            } else {
                said = body();
            }
        } catch (const std::exception& error) {
            said = error.what();
        }
        const bool written = write(pipe[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        _exit(written ? 0 : 1);
    }
    close(pipe[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t got; (got = read(pipe[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipe[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return said;
}

// In a chroot without /proc, or with /proc unmounted or of another's: the checks stand, and an installed object loads
// by its path, in a folder that only root can change; the build tree's, which another account may own, does not.
TEST(OnDemand, WithoutItsOwnProcAProgramLoadsOnlyItsCheckedInstalledObjects) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can make a mount namespace";
    }
    const std::string built = onDemandFolder().path;
    const std::string said = inNamespace(Namespace::withoutProc, [&] {
        std::string said;
        for (const auto& [folder, object] : {std::pair{"/proc/other", OTHER_BUILD_HTTP}, {"/proc/own", ""}}) {
            // As the package installs them, whatever the umask.
            const std::string path = std::string(folder) + "/http.so";
            fs::create_directory(folder);
            fs::permissions(folder, fs::perms(0755));
            fs::copy_file(*object != '\0' ? object : built + "/http.so", path);
            fs::permissions(path, fs::perms(0644));
            try {
                const auto* http = static_cast<const HttpEntryPoints*>(loadOnDemandFrom({folder, true}, "http"));
                said += fmt::format("{} loaded: {}\n", folder, http->send != nullptr);
            } catch (const std::runtime_error& refusal) {
                said += std::string(refusal.what()) + "\n";
            }
        }
        try {
            loadOnDemandFrom({"/proc/own", false}, "http");
            said += "the tree's loaded\n";
        } catch (const std::runtime_error& refusal) {
            said += std::string(refusal.what()) + "\n";
        }
        return said;
    });
    if (said.starts_with("skipped: ")) {
        GTEST_SKIP() << said;
    }
    EXPECT_EQ(said, "cannot load /proc/other/http.so: it is http " TRELVON_VERSION " build " OTHER_BUILD
                    ", not http " TRELVON_VERSION " build " TRELVON_BUILD
                    "\n"
                    "/proc/own loaded: true\n"
                    "cannot load /proc/own/http.so: this process has no /proc of its own, without which only an "
                    "installed object is loaded\n");
}

TEST(OnDemand, InAPidNamespaceThatSeesAnothersProcTheProgramLoadsTheFileThatItChecked) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can make a PID namespace";
    }
    const TemporaryDirectory directory;
    fs::copy_file(onDemandFolder().path + "/http.so", directory / "http.so");
    const std::string said = inNamespace(Namespace::withAnothersProc, [&]() -> std::string {
        const auto* http = static_cast<const HttpEntryPoints*>(loadOnDemandFrom({directory.path(), false}, "http"));
        Dl_info loaded{};
        struct stat file{}, checked{};
        if (dladdr(reinterpret_cast<const void*>(http->send), &loaded) == 0 || stat(loaded.dli_fname, &file) != 0 ||
            stat((directory / "http.so").c_str(), &checked) != 0) {
            return std::string("not found: ") + std::strerror(errno);
        }
        return fmt::format("number {}, the file checked: {}", getpid(), file.st_ino == checked.st_ino);
    });
    if (said.starts_with("skipped: ")) {
        GTEST_SKIP() << said;
    }
    EXPECT_EQ(said, "number 1, the file checked: true");
}

}  // namespace
}  // namespace trelvon
