#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trelvon {

// Reads the operator's input: on a terminal with editing, history and completion, and otherwise line by line.
// The terminal is in its usual state whenever nothing is being read.
class LineEditor {
public:
    // From the text before the cursor to the whole lines that it can become.
    using Completer = std::function<std::vector<std::string>(std::string_view typed)>;

    explicit LineEditor(Completer completer);
    ~LineEditor();

    // A pasted block is one input, with line feeds in it. Both give nothing at the end of the input.
    std::optional<std::string> read(std::string_view prompt);
    std::optional<std::string> readMasked(std::string_view prompt);

    void addToHistory(const std::string& input);
    void clearScreen();

private:
    class Terminal;

    std::unique_ptr<Terminal> terminal_;
};

}  // namespace trelvon
