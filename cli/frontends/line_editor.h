#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trelvon {

// Reads the operator's input: on a terminal with editing, history and completion, and otherwise line by line.
//
// While it lives, no key raises a signal, SIGINT and SIGQUIT end nothing, and SIGTERM and SIGHUP end the process with
// the terminal back in its usual modes, as it is when the editor goes; while a command runs, they ask it to stop first
// (CommandRun). Between two reads, while a command runs, the
// terminal keeps what is typed, unseen and whole, for the next prompt; only `runInTerminal` gives a program the usual
// modes. Bytes that are not UTF-8 are kept as they are.
class LineEditor {
public:
    // From the text before the cursor to the whole lines that it can become.
    using Completer = std::function<std::vector<std::string>(std::string_view typed)>;

    explicit LineEditor(Completer completer);
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // Lives while a command runs. SIGTERM and SIGHUP then ask the process to stop, which kills the programs that the
    // command waits for, so that it can still take back what it has begun; the process ends as the command does, or
    // at the latest `stopLimit` after the signal.
    class CommandRun {
    public:
        explicit CommandRun(LineEditor& editor);
        ~CommandRun();
        CommandRun(const CommandRun&) = delete;
        CommandRun& operator=(const CommandRun&) = delete;
    };

    // A pasted block is one input, with line feeds in it. Both give nothing at the end of the input, and `read` also
    // once the input is not a terminal and SIGINT or SIGQUIT has come.
    std::optional<std::string> read(std::string_view prompt);
    std::optional<std::string> readMasked(std::string_view prompt);

    // Whether Ctrl-C or Ctrl-\ has been pressed, or SIGINT or SIGQUIT has come, since the last read. What was typed
    // before the key is dropped, as the key drops the line at the prompt.
    bool interrupted();
    // Waits so long; false when interrupted first.
    bool pause(std::chrono::milliseconds length);
    // Runs a program on the terminal in its usual modes, for one that reads from it, such as sudo asking for a
    // password.
    int runInTerminal(const std::vector<std::string>& argv);

    void addToHistory(const std::string& input);
    void clearScreen();

private:
    class Terminal;
    class Signals;

    std::unique_ptr<Signals> signals_;
    std::unique_ptr<Terminal> terminal_;
};

}  // namespace trelvon
