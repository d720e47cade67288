#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace trelvon {

// The code that uses a library which only some commands need (HTTP, SSH, MySQL, log4cxx, the line editor) is built
// as a shared object of the program's own, loaded when a command first needs it: the libraries that a program links are
// all loaded and relocated at every start, and a one-shot read would otherwise pay for each of them.
//
// Each defines `trelvonEntryPoints` with TRELVON_ENTRY_POINTS, of a type that a header which both sides include
// declares, with the object's `kind`. Thread-safe; what is loaded stays. Throws std::runtime_error, naming the file.
template <typename EntryPoints>
const EntryPoints& loadOnDemand();

// For a process that runs long: loads those that its commands may need now, so that an upgrade that replaces them while
// it runs does not leave it without them. Gives the refusal of each that cannot be loaded, which the command that needs
// it meets again.
std::vector<std::string> loadPlatformOnDemand();

const void* onDemandEntryPoints(std::string_view kind);

// Where the objects are. A program in its build tree carries a run path, which the build sets to the tree's folder of
// them and the install takes away; a program without one uses only the folder that the package installs, named when it
// was built, which must be root's all the way from `/`. Nothing else is looked at: not the program's own path, nor the
// environment.
struct OnDemandFolder {
    std::string path;
    bool installed = false;
};
const OnDemandFolder& onDemandFolder();

// Loads `<kind>.so` from the folder, as onDemandEntryPoints does, and keeps nothing: one that is a link, is not a
// regular file, is cut short, is not root's where it is installed, or is another kind's, another version's or another
// build's is refused before any of its code runs but the loader's. It is loaded through the descriptor of the file
// that was checked, or, where the process has no /proc of its own, by its path, which only root can change, and only
// where it is installed.
const void* loadOnDemandFrom(const OnDemandFolder& folder, std::string_view kind);

// What an object says it is: its kind, the program's version and the build that made both (cli/build_identity.cmake),
// as "http 8.98.87 build 0123456789abcdef0123456789abcdef", and a reference to the symbol that only a program of that
// build defines, so that the system's loader itself refuses an object of another build before any of its code runs.
struct OnDemandIdentity {
    static constexpr std::size_t size = 64;
    char text[size]{};
    const void* program = nullptr;

    constexpr OnDemandIdentity(std::string_view kind, std::string_view version, std::string_view build,
                               const void* programOfTheBuild)
        : program(programOfTheBuild) {
        std::size_t at = 0;
        for (const std::string_view part : {kind, std::string_view(" "), version, std::string_view(" build "), build}) {
            for (const char c : part) {
                if (at + 1 >= size) {
                    throw std::length_error("an on-demand object's identity is too long");  // as a constant, no build
                }
                text[at++] = c;
            }
        }
    }
};

template <typename EntryPoints>
const EntryPoints& loadOnDemand() {
    return *static_cast<const EntryPoints*>(onDemandEntryPoints(EntryPoints::kind));
}

}  // namespace trelvon

// Defines the table of entry points, with the name that loadOnDemand looks for.
#define TRELVON_ENTRY_POINTS(EntryPoints) extern "C" [[gnu::visibility("default")]] const EntryPoints trelvonEntryPoints

// Defines what the object is, in a source that the build writes for each (add_on_demand in cli/CMakeLists.txt) and
// compiles with TRELVON_VERSION and platform/build_identity.h.
#define TRELVON_ON_DEMAND_IDENTITY(kind)                                                                           \
    extern "C" const char TRELVON_BUILD_SYMBOL;                                                                    \
    extern "C" [[gnu::visibility("default")]] constinit const ::trelvon::OnDemandIdentity trelvonOnDemandIdentity( \
        kind, TRELVON_VERSION, TRELVON_BUILD, &TRELVON_BUILD_SYMBOL)
