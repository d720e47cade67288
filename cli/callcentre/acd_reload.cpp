#include <algorithm>

#include "callcentre/modules.h"
#include "core/agents.h"
#include "core/kit.h"

namespace trelvon {
namespace {

using Commands = std::vector<ConsoleCommand>;

constexpr char noSuchNumber[] = "error in acd reload check acd number ";
constexpr char failed[] = "error: failed";

// One queue that the switch refuses must not keep the others from being reloaded.
std::string sendReloads(std::string_view number, const Commands& commands) {
    if (!std::ranges::all_of(commands, &ConsoleCommand::isSafe)) {
        throw std::invalid_argument("a queue's name would change the console command");
    }
    bool succeeded = true;
    for (const ConsoleCommand& command : commands) {
        objlog.debug("execute for acd reload:{} cmd:{}", number, command.text());
        succeeded = executeCommand(command).succeeded() && succeeded;
    }
    return succeeded ? fmt::format("reload Sucessfully for acd {}", number) : failed;
}

Commands operatorQueueReloads(std::string_view landingNumber) {
    Sql apps = appConfig::getInstance().gettavroAppsConnection();
    Commands commands;
    for (const Row& row : apps.query("SELECT 'ACD_' || landingextension || '_AR_' || extension AS ar,"
                                     " 'ACD_' || landingextension || '_AB_' || extension AS ab"
                                     " FROM callcenter.operatormaster WHERE landingextension = $1",
                                     landingNumber)) {
        commands.push_back(callcenter::queueReload(row.text("ar")));
        commands.push_back(callcenter::queueReload(row.text("ab")));
    }
    for (const char* callType : {"AS", "AT", "AV"}) {
        commands.push_back(callcenter::queueReload(fmt::format("ACD_{}_{}", landingNumber, callType)));
    }
    return commands;
}

std::string reloadACD(Sql& db, const std::string& number) {
    const Rows rows = db.query("SELECT extension_type, data FROM pbx.extensions WHERE extension = $1", number);
    if (rows.empty()) {
        return noSuchNumber;
    }
    const std::string kind = toLower(rows.back().text("extension_type"));
    const std::string data = rows.back().text("data");
    if (kind == "acd" || kind == "switchacd") {
        return data.empty() ? noSuchNumber : sendReloads(number, {callcenter::queueReload(data)});
    }
    if (kind == "agent") {
        const auto queue = db.value("SELECT agentqueue FROM pbx.m_agentqueue WHERE agent = $1", number).value_or("");
        return queue.empty() ? "No queue defined for agent: " + number
                             : sendReloads(number, {callcenter::queueReload(queue)});
    }
    if (kind == "ocgroup") {
        return sendReloads(number, operatorQueueReloads(number));
    }
    if (kind == "pbxacd") {
        return sendReloads(number, {ConsoleCommand("fifo reparse '{}'", data)});
    }
    return "error in acd reload check extension_type ";
}

}  // namespace

std::string acd::config(const Words& words) {
    return fromSwitchRead(ConsoleCommand::asTyped(words.restWithBlank(2))).value_or("");
}

std::string acd::reload(const Words& words) {
    if (words.size() < 3) {
        return "error-acd command use: acd reload 'value'";
    }
    const Failure failure{
        .log = fmt::format("Exception at reload acd for[{}] message:", words[2]), .verbLog = "", .verbReply = failed};
    return change(failure, [&](Sql& db) { return reloadACD(db, words[2]); });
}

}  // namespace trelvon
