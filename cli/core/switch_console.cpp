#include "core/switch_console.h"

#include <algorithm>
#include <utility>

#include "core/app_config.h"
#include "core/failure.h"
#include "platform/process.h"
#include "platform/text.h"

namespace trelvon {
namespace {

// The client ends a command at a line break, and silently cuts a long one.
bool survivesTheClient(std::string_view text) {
    constexpr std::size_t longestCommand = 1023;
    return text.size() <= longestCommand && !hasControlCharacter(text);
}

ConsoleAnswer runClient(std::string_view runner, std::vector<std::string> argv, const ConsoleCommand& command) {
    try {
        if (!command.isSafe()) {
            throw std::invalid_argument("the console would not read this as the one command that is meant");
        }
        argv.insert(argv.end(), {"-x", command.text()});
        const ProcessResult result = runProgram(argv, consoleTimeLimit);
        ConsoleAnswer answer{.ran = true, .status = result.status};
        if (!answer.delivered()) {
            // The change stands all the same, so this line is all that says that the switch was not told of it.
            objlog.error("Exception in {} ,command :{}  Error :the console client did not reach the switch (status {})",
                         runner, command.text(), result.status);
        }
        for (const std::string& line : splitLines(result.output)) {
            answer.output.append(line).append("\n");
        }
        return answer;
    } catch (const std::exception& error) {
        objlog.error("Exception in {} ,command :{}  Error :{}", runner, command.text(), error.what());
        return {};
    }
}

void executetrunkgatewayCommand(const ConsoleCommand& command) {
    runClient("executetrunkgatewayCommand", {"fs_cli", "-P", "8023"}, command);
}

}  // namespace

ConsoleCommand::ConsoleCommand(std::string text, bool hasPlainOperands)
    : text_(std::move(text)), safe_(hasPlainOperands && survivesTheClient(text_) && !contains(text_, ";;")) {}

ConsoleCommand ConsoleCommand::asTyped(std::string text) {
    ConsoleCommand command(std::move(text), true);
    command.safe_ = survivesTheClient(command.text_);
    return command;
}

bool ConsoleCommand::isPlainOperand(std::string_view operand) {
    return operand.find_first_of("'\\") == std::string_view::npos && !contains(operand, ";;") &&
           !hasControlCharacter(operand);
}

bool ConsoleAnswer::refused() const {
    return std::ranges::any_of(splitLines(output), [](std::string_view line) {
        return line.starts_with("-ERR") || line.starts_with("-USAGE");
    });
}

bool ConsoleAnswer::succeeded() const {
    return delivered() && !refused() &&
           std::ranges::any_of(splitLines(output), [](std::string_view line) { return line.starts_with("+OK"); });
}

ConsoleAnswer executeCommand(const ConsoleCommand& command) {
    ConsoleAnswer answer = runClient("executeCommand", {"fs_cli"}, command);
    if (equalsIgnoreCase(command.text(), "reloadacl") && appConfig::getInstance().isTrunkgateway()) {
        executetrunkgatewayCommand(command);
    }
    return answer;
}

std::optional<std::string> fromSwitchRead(const ConsoleCommand& command) {
    const ConsoleAnswer answer = runClient("fromSwitchRead", {"fs_cli"}, command);
    return answer.ran ? std::optional(answer.output) : std::nullopt;
}

std::string getswitchIPinfo(const ConsoleCommand& query) {
    return replaceAll(runClient("getswitchIPinfo", {"fs_cli"}, query).output, "\n", "");
}

void updateServer() {
    runClient("updateServer", {"fs_cli"}, {"reloadxml"});
}

void reloadUnlessGateway() {
    if (!appConfig::getInstance().getVoipGateway()) {
        updateServer();
    }
}

std::string sipDomain() {
    return attempt({.log = "error in getswitchIPinfo to read config file"},
                   [] { return appConfig::readCallServerManagerConfig().get("pbxdomain"); });
}

}  // namespace trelvon
