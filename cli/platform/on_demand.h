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
// regular file, is cut short, is not root's where it is installed, or is another kind's or another version's is
// refused before any of its code runs but the loader's.
const void* loadOnDemandFrom(const OnDemandFolder& folder, std::string_view kind);

// What an object says it is: its kind and the program's version, as "http 8.98.87".
struct OnDemandIdentity {
    static constexpr std::size_t size = 64;
    char text[size]{};

    constexpr OnDemandIdentity(std::string_view kind, std::string_view version) {
        std::size_t at = 0;
        for (const std::string_view part : {kind, std::string_view(" "), version}) {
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

// Defines the table of entry points, with the name that loadOnDemand looks for, and what the object is: the build gives
// each of them and the program TRELVON_VERSION.
#define TRELVON_ENTRY_POINTS(EntryPoints)                                                                          \
    extern "C" [[gnu::visibility("default")]] constinit const ::trelvon::OnDemandIdentity trelvonOnDemandIdentity( \
        EntryPoints::kind, TRELVON_VERSION);                                                                       \
    extern "C" [[gnu::visibility("default")]] const EntryPoints trelvonEntryPoints
