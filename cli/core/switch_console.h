#pragma once

#include <fmt/core.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace trelvon {

// One command for the switch's console. The console can run shell commands, so it is only ever sent a text that
// it will read as the one command that was meant.
class ConsoleCommand {
public:
    // {"callcenter_config agent del '{}'", name}
    template <typename... Operands>
    ConsoleCommand(fmt::format_string<const Operands&...> pattern, const Operands&... operands)
        : ConsoleCommand(fmt::format(pattern, operands...), (isPlainOperand(fmt::format("{}", operands)) && ...)) {}

    // What an operator typed for the console itself: it may hold quotes, and several commands.
    static ConsoleCommand asTyped(std::string text);

    const std::string& text() const { return text_; }
    bool isSafe() const { return safe_; }

    // False for a value that could end its quotes or its command.
    static bool isPlainOperand(std::string_view operand);

private:
    ConsoleCommand(std::string text, bool hasPlainOperands);

    std::string text_;
    bool safe_;
};

struct ConsoleAnswer {
    // False when the command was not safe to send, or the client could not be started.
    bool ran = false;
    int status = 0;
    // With a line feed after every line.
    std::string output;

    // The client ran and found the switch.
    bool delivered() const { return ran && status == 0; }
    // The switch answered -ERR or -USAGE.
    bool refused() const;
    // The switch answered +OK, which only a change that it took prints, and no refusal: an answer cut short by a lost
    // connection, or one of no kind that the switch gives, is no success.
    bool succeeded() const;
};

// A client that has not ended within this time is killed, and counts as one that could not be started; the command's
// later calls then fail at once (see PeersOfACommand).
inline constexpr std::chrono::seconds consoleTimeLimit{15};

// None of these throws: a failure is logged, and shows in the answer.
// `reloadacl` goes to the trunk-gateway instance too, where there is one.
ConsoleAnswer executeCommand(const ConsoleCommand& command);
// The output; nothing when the client did not run.
std::optional<std::string> fromSwitchRead(const ConsoleCommand& command);
// The output as one line.
std::string getswitchIPinfo(const ConsoleCommand& query);

// Asks the switch to read its configuration and directory again.
void updateServer();
// The same, unless the SIP proxy serves the phones (the setting voipgateway).
void reloadUnlessGateway();

// The switch's SIP domain, as callserver.manager.conf has it now; empty when it has none.
std::string sipDomain();
inline constexpr std::string_view noSipDomainReply =
    "error : pbxdomain is not defined in callserver.manager.conf. Service will be exited.";

}  // namespace trelvon
