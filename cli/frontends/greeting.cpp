#include "frontends/greeting.h"

#include <iostream>

#include "core/failure.h"
#include "frontends/version.h"
#include "platform/files.h"
#include "platform/text.h"

namespace trelvon {
namespace {

constexpr std::string_view banner =
    "\t\t\t\t    \t\t\t\t\t\t   \n"
    R"(----------------------------------------------
----------------------------------------------
   _____ ____  _____ _ __     _____  _   _   
  |_   _|  _ \| ____| |\ \   / / _ \| \ | |  
    | | | |_| |  _| | | \ \_/ / | | |  \| |  
    | | |  _ /| |___| |__\   /| |_| | |\  |  
    |_| |_| \_\_____|_____\_/  \___/|_| \_|  
----------------------------------------------
----------------------------------------------

**                  Product of             **
****                Zentrova                ****
*********************************************
*******     www.zentrova.example      *******
*   COMMAND LINE CLI FOR ODRA IPPBX SYSTEM  *
*     *****   DEB VERSION :{}    *****   *
)";

constexpr std::string_view addBanner =
    "                       DEB VERSION :{}                  \n"
    "_________________________________________________________________\n\n";

std::string readBannerlogo() {
    std::string logo;
    try {
        for (const std::string& line : splitLines(readFile(systemPath("/etc/zentrova/logo.dp")))) {
            logo.append(line).append("\n");
        }
    } catch (const std::exception& error) {
        std::cout << fmt::format("Exception at readBannerlogo message:{}\n", error.what()) << std::flush;
    }
    return logo;
}

const std::string& debVersion() {
    static const std::string version =
        attempt({.log = "Exception at TavroCliUpgradeVersion Error: "}, TavroCliUpgradeVersion);
    return version;
}

}  // namespace

std::string greeting() {
    const std::string logo = readBannerlogo();
    std::string text = logo.empty() ? fmt::format(banner, trelvonversion) : logo + fmt::format(addBanner, debVersion());
    return text.append(cmdPrompt);
}

}  // namespace trelvon
