#include "frontends/common.h"

#include <iostream>

#include "core/failure.h"
#include "core/masking.h"
#include "core/stopping.h"
#include "platform/database.h"
#include "platform/files.h"
#include "platform/on_demand.h"
#include "platform/process.h"
#include "platform/secrets.h"
#include "platform/text.h"

namespace trelvon {

void startLogging(std::string_view propertyFile) {
    configureLogging(systemPath(fmt::format("/etc/zentrova/logproperties/{}", propertyFile)));
}

void loadWhatCommandsNeed() {
    for (const std::string& refusal : loadPlatformOnDemand()) {
        objlog.error("{}", refusal);
        std::cerr << "trelvon: " << refusal << '\n';
    }
}

void stopOnSignals(std::initializer_list<int> signals) {
    endProgramsOnNotice(stopNotice());
    endDatabaseWaitsOnNotice(stopNotice());
    struct sigaction stop{};
    stop.sa_handler = [](int) { askToStop(); };
    // A system call that can be restarted goes on as if there had been no signal.
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    for (const int number : signals) {
        sigaction(number, &stop, nullptr);
    }
}

ListenerSettings startListener() {
    startLogging("tavrotrelvon.properties");
    objlog.debug("trelvon starterd");
    try {
        const Properties settings = appConfig::readAppConfig();
        return {.isCliservice = equalsIgnoreCase(settings.get("cliservice"), "true"),
                .tcploginuser = settings.get("tcploginuser"),
                .tcploginpassword = settings.get("tcploginpassword")};
    } catch (const std::exception& error) {
        std::cout << "Exception at loading config Error at mainlisner:" << error.what() << std::endl;
        return {};
    }
}

std::string answer(const userSession& session, std::string_view line) {
    const HiddenInLogs hidden(secretsOf(line));
    return attempt({.reply = std::string(failedReply)}, [&] { return session.cmdExecute_input(line); });
}

std::string answerAndLog(const userSession& session, std::string_view line) {
    if (!line.empty()) {
        objlog.debug("{}", pwd_hide(line));
    }
    std::string reply = answer(session, line);
    if (!reply.empty()) {
        const HiddenInLogs hidden(secretsOf(line));
        objlog.debug("{}", reply);
    }
    return reply;
}

}  // namespace trelvon
