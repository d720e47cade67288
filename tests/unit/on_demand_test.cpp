#include "platform/on_demand.h"

#include "platform/http_entry_points.h"
#include "support.h"

#include <sys/stat.h>
#include <unistd.h>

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
    struct Case {
        std::string kind;
        std::function<void(const std::string& path)> make;
        std::string refusal;
    };
    const Case cases[] = {
        {"mysql", [&](const std::string& path) { fs::copy_file(built + "/ssh.so", path); },
         "it is ssh " + version + ", not mysql " + version},
        {"http", [](const std::string& path) { fs::copy_file(OTHER_VERSION_HTTP, path); },
         "it is http 0.0.0, not http " + version},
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

}  // namespace
}  // namespace trelvon
