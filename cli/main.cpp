#include <iostream>
#include <string>
#include <vector>

#include "core/state_machine.h"
#include "frontends/modes.h"
#include "object_words.h"
#include "platform/text.h"

namespace {

using namespace trelvon;

struct Mode {
    std::string_view word;
    int (*run)(const DispatchTable& objectWords);
};

constexpr Mode modes[] = {
    {"cliservice", runService},
    {"trelvon", runTcpServer},
    {"commandline", runShell},
};

int run(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0].empty()) {
        std::cout << "Argument missing could not start the service\n";
        return 0;
    }
    for (const Mode& mode : modes) {
        if (equalsIgnoreCase(trim(arguments[0]), mode.word)) {
            std::cout << "starting " << mode.word << "......" << std::endl;
            return mode.run(objectWords());
        }
    }
    return runOneShot(objectWords(), join(arguments, " "));
}

}  // namespace

int main(int argc, char** argv) {
    const int status = run({argv + 1, argv + argc});
    awaitNotifications();
    return status;
}
