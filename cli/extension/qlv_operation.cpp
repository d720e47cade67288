#include "extension/qlv_operation.h"

#include "core/app_config.h"
#include "core/stopping.h"
#include "platform/log.h"
#include "platform/ssh.h"
#include "platform/text.h"

namespace trelvon {
namespace {

const Logger serviceLog("cliservice");

constexpr int SSH_PORT = 22;
constexpr std::string_view linuxPromptRegEx[] = {"\\>", "#", "~#"};

void logFailure(std::string_view method, std::string_view reason) {
    serviceLog.error("Exception at QLVOperation class Method: {}() Error: {}", method, reason);
}

std::unique_ptr<SshShell> SSH(const QLVOperation& operation) {
    const appConfig& config = appConfig::getInstance();
    try {
        auto shell = std::make_unique<SshShell>(
            SshLogin{.host = operation.host,
                     .port = SSH_PORT,
                     .user = operation.userName.empty() ? config.getRsuUser() : operation.userName,
                     .password = operation.password.empty() ? config.getRsuPassword() : operation.password,
                     .knownHostsFile = config.getRsuKnownHosts(),
                     .endNotice = stopNotice()});
        serviceLog.debug("Connected to Ip: {}", operation.host);
        return shell;
    } catch (const std::exception& error) {
        logFailure("SSH", error.what());
        return nullptr;
    }
}

// Types the command, once the unit has prompted for it.
bool isSuccess(SshShell* shell, std::string_view command, std::string& buffer) {
    try {
        if (shell == nullptr) {
            throw std::runtime_error("there is no connection");
        }
        const auto upToPrompt = shell->waitForPrompt(linuxPromptRegEx);
        if (!upToPrompt) {
            return false;
        }
        buffer += *upToPrompt;
        shell->sendLine(command);
        return true;
    } catch (const std::exception& error) {
        logFailure("isSuccess", error.what());
        return false;
    }
}

}  // namespace

std::string QLVOperation::qlvCmdExecutor() const {
    if (hasControlCharacter(cmd)) {
        logFailure("qlvCmdExecutor", "the command holds a control character");
        return "";
    }
    serviceLog.debug("Recived Rsu command: {}", cmd);
    const auto shell = SSH(*this);
    std::string buffer;
    if (!isSuccess(shell.get(), cmd, buffer)) {
        isSuccess(shell.get(), cmd, buffer);
    }
    return shell ? buffer + shell->waitForPrompt(linuxPromptRegEx).value_or("") : buffer;
}

}  // namespace trelvon
