#include <iostream>

#include "frontends/modes.h"
#include "frontends/shell_entry_points.h"

namespace trelvon {

// Only the console uses the line editor, so only the console loads it.
int runShell(const DispatchTable& objectWords) {
    const ShellEntryPoints* shell = nullptr;
    try {
        shell = &loadOnDemand<ShellEntryPoints>();
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 255;  // as the console's own failure
    }
    return shell->run(objectWords);
}

}  // namespace trelvon
