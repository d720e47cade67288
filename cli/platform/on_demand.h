#pragma once

#include <string_view>

namespace trelvon {

// The code that uses a library which only some commands need (HTTP, SSH, MySQL, log4cxx, the line editor) is built
// as a shared object of the program's own, loaded when a command first needs it: the libraries that a program links are
// all loaded and relocated at every start, and a one-shot read would otherwise pay for each of them.
//
// One is found only where the package installs it, or, for a program that lies in its build tree, in that tree; never
// on a search path that the environment can set. Each defines `trelvonEntryPoints` with TRELVON_ENTRY_POINTS, of a type
// that a header which both sides include declares. Thread-safe; what is loaded stays. Throws std::runtime_error.
template <typename EntryPoints>
const EntryPoints& loadOnDemand(std::string_view name);

// For a process that runs long: loads those that its commands may need now, so that an upgrade that replaces them while
// it runs does not leave it without them. One that cannot be loaded is left to the command that needs it.
void loadPlatformOnDemand();

const void* onDemandEntryPoints(std::string_view name);

template <typename EntryPoints>
const EntryPoints& loadOnDemand(std::string_view name) {
    return *static_cast<const EntryPoints*>(onDemandEntryPoints(name));
}

}  // namespace trelvon

// Defines the table of entry points, with the name that loadOnDemand looks for.
#define TRELVON_ENTRY_POINTS(EntryPoints) extern "C" [[gnu::visibility("default")]] const EntryPoints trelvonEntryPoints
