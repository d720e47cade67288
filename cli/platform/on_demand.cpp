#include "platform/on_demand.h"

#include <dlfcn.h>
#include <fmt/core.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace trelvon {
namespace {

// A program that lies in its build tree uses what is built there; any other, what the package installs.
const std::string& folder() {
    static const std::string folder = [] {
        std::error_code unknown;
        const std::string tree = std::filesystem::canonical(TRELVON_BUILD_TREE, unknown);
        const std::string program = std::filesystem::read_symlink("/proc/self/exe", unknown);
        return std::string(!tree.empty() && program.starts_with(tree + "/") ? TRELVON_BUILT_ON_DEMAND
                                                                            : TRELVON_INSTALLED_ON_DEMAND);
    }();
    return folder;
}

std::string pathOf(std::string_view name) {
    return fmt::format("{}/{}.so", folder(), name);
}

std::mutex loadingMutex;
std::map<std::string, const void*, std::less<>> loaded;

}  // namespace

void loadPlatformOnDemand() {
    for (const std::string_view name : {"http", "mysql", "ssh"}) {
        try {
            onDemandEntryPoints(name);
        } catch (const std::runtime_error&) {
            // said by the command that needs it
        }
    }
}

const void* onDemandEntryPoints(std::string_view name) {
    const std::lock_guard lock(loadingMutex);
    if (const auto found = loaded.find(name); found != loaded.end()) {
        return found->second;
    }
    const std::string path = pathOf(name);
    // Every symbol now, so that one that does not fit this program fails here and not in the middle of a command.
    void* object = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const void* entryPoints = object != nullptr ? dlsym(object, "trelvonEntryPoints") : nullptr;
    if (entryPoints == nullptr) {
        // The loader's reason names the file.
        const char* reason = dlerror();
        throw std::runtime_error(reason != nullptr ? fmt::format("cannot load {}", reason)
                                                   : fmt::format("cannot load {}: no entry points", path));
    }
    loaded.emplace(name, entryPoints);
    return entryPoints;
}

}  // namespace trelvon
