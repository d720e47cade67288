#pragma once

#include "core/dispatch.h"
#include "platform/on_demand.h"

namespace trelvon {

// "shell": the operator's console, with its line editor.
struct ShellEntryPoints {
    static constexpr std::string_view kind = "shell";
    int (*run)(const DispatchTable& objectWords);
};

}  // namespace trelvon
