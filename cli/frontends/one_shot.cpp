#include "frontends/one_shot.h"

#include <iostream>

#include "core/masking.h"
#include "core/state_machine.h"
#include "core/user_session.h"
#include "platform/files.h"
#include "platform/secrets.h"
#include "platform/text.h"

namespace trelvon {

int runOneShot(const DispatchTable& objectWords, std::string_view line) {
    configureLogging(systemPath("/etc/zentrova/logproperties/tavrotrelvon.properties"));
    objlog.debug("trelvon starterd");
    const userSession session(objectWords, equalsIgnoreCase(appConfig::readAppConfig().get("cliservice"), "true"));

    objlog.debug("{}", pwd_hide(line));
    const HiddenInLogs hidden(secretsOf(line));
    const std::string reply =
        attempt({.reply = std::string(failedReply)}, [&] { return session.cmdExecute_input(line); });
    objlog.debug("{}", reply);
    std::cout << reply << std::endl;
    awaitNotifications();
    return 0;
}

}  // namespace trelvon
