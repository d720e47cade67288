#include <iostream>
#include <string>
#include <vector>

#include "frontends/one_shot.h"
#include "object_words.h"
#include "platform/text.h"

int main(int argc, char** argv) {
    using namespace trelvon;

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty() || arguments[0].empty()) {
        std::cout << "Argument missing could not start the service\n";
        return 0;
    }
    return runOneShot(objectWords(), join(arguments, " "));
}
