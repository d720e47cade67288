#include "frontends/line_editor.h"

#include <histedit.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <iostream>

namespace trelvon {
namespace {

using Lines = std::vector<std::string>;

constexpr int historySize = 500;

// Between these two, the terminal puts marks around what is pasted.
constexpr std::string_view markPastes = "\033[?2004h";
constexpr std::string_view stopMarkingPastes = "\033[?2004l";
constexpr const wchar_t* pasteBegins = L"\033[200~";
constexpr std::wstring_view pasteEnds = L"\033[201~";

void print(std::string_view text) {
    std::cout << text << std::flush;
}

bool continuesCharacter(char byte) {
    return (byte & 0xC0) == 0x80;
}

std::string commonBeginning(const Lines& lines) {
    const std::string& first = lines.front();
    auto end = first.end();
    for (const std::string& line : lines) {
        end = std::min(end, std::ranges::mismatch(first, line).in1);
    }
    while (end != first.begin() && end != first.end() && continuesCharacter(*end)) {
        --end;
    }
    return {first.begin(), end};
}

std::string inColumns(const Lines& entries) {
    winsize screen{};
    ioctl(STDOUT_FILENO, TIOCGWINSZ, &screen);
    const std::size_t width = std::ranges::max(entries, {}, &std::string::size).size() + 2;
    const std::size_t columns = std::max<std::size_t>(1, (screen.ws_col > 0 ? screen.ws_col : 80) / width);
    std::string text;
    for (std::size_t count = 0; const std::string& entry : entries) {
        const bool endsRow = ++count % columns == 0 || count == entries.size();
        text += entry + (endsRow ? "\n" : std::string(width - entry.size(), ' '));
    }
    return text;
}

// While it lives, keys arrive one by one, unseen, and none of them raises a signal.
class HiddenTyping {
public:
    HiddenTyping() {
        tcgetattr(STDIN_FILENO, &usual_);
        termios hidden = usual_;
        hidden.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG);
        hidden.c_cc[VMIN] = 1;
        hidden.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSADRAIN, &hidden);
    }
    HiddenTyping(const HiddenTyping&) = delete;
    HiddenTyping& operator=(const HiddenTyping&) = delete;
    ~HiddenTyping() { tcsetattr(STDIN_FILENO, TCSADRAIN, &usual_); }

private:
    termios usual_{};
};

void eraseLastCharacter(std::string& text) {
    const auto last = std::find_if_not(text.rbegin(), text.rend(), continuesCharacter);
    text.erase(last == text.rend() ? text.begin() : std::prev(last.base()), text.end());
}

std::optional<std::string> readHiddenKeys() {
    std::string text;
    for (char key = 0; ::read(STDIN_FILENO, &key, 1) == 1 && key != CTRL('D');) {
        switch (key) {
            case '\n':
            case '\r':
                return text;
            case CTRL('C'):
                return "";
            case CTRL('U'):
                text.clear();
                break;
            case '\b':
            case '\x7f':
                eraseLastCharacter(text);
                break;
            default:
                text += key;
        }
    }
    return std::nullopt;
}

std::optional<std::string> readPlainLine(std::string_view prompt) {
    print(prompt);
    std::string line;
    if (!std::getline(std::cin, line)) {
        return std::nullopt;
    }
    return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
}

}  // namespace

class LineEditor::Terminal {
public:
    explicit Terminal(Completer completer) : completer_(std::move(completer)) {
        HistEvent event;
        history(history_.get(), &event, H_SETSIZE, historySize);
        history(history_.get(), &event, H_SETUNIQUE, 1);

        EditLine* editor = editor_.get();
        el_set(editor, EL_CLIENTDATA, this);
        el_set(editor, EL_EDITOR, "emacs");
        el_set(editor, EL_HIST, history, history_.get());
        el_set(
            editor, EL_PROMPT, +[](EditLine* asking) { return of(asking).prompt_.data(); });
        // Ctrl-C is a key like any other: as a signal it would end the shell and leave the terminal raw.
        el_set(editor, EL_SETTY, "-d", "-isig", nullptr);
        el_set(editor, EL_BIND, "\033[3~", "ed-delete-next-char", nullptr);
        el_set(editor, EL_BIND, "^W", "ed-delete-prev-word", nullptr);
        // The editor's own command line could bind a key to an outside editor, and so get round the escape password.
        el_set(editor, EL_BIND, "\033x", "ed-unassigned", nullptr);
        el_set(editor, EL_BIND, "\033X", "ed-unassigned", nullptr);
        bind<&Terminal::complete>(L"\t", L"complete");
        bind<&Terminal::paste>(pasteBegins, L"paste");
        bind<&Terminal::abandon>(L"^C", L"abandon");
    }

    std::optional<std::string> read(std::string_view prompt) {
        prompt_ = prompt;
        abandoned_ = false;
        int length = 0;
        print(markPastes);
        const char* input = el_gets(editor_.get(), &length);
        print(stopMarkingPastes);
        if (input == nullptr || abandoned_) {
            print("\n");
            return abandoned_ ? std::optional<std::string>("") : std::nullopt;
        }
        return input;
    }

    void addToHistory(const std::string& input) {
        HistEvent event;
        history(history_.get(), &event, H_ENTER, input.c_str());
    }

private:
    static Terminal& of(EditLine* editor) {
        void* terminal = nullptr;
        el_get(editor, EL_CLIENTDATA, &terminal);
        return *static_cast<Terminal*>(terminal);
    }

    template <unsigned char (Terminal::*action)()>
    void bind(const wchar_t* key, const wchar_t* name) {
        el_wset(
            editor_.get(), EL_ADDFN, name, name, +[](EditLine* editor, wint_t) { return (of(editor).*action)(); });
        el_wset(editor_.get(), EL_BIND, key, name, nullptr);
    }

    unsigned char complete() {
        const LineInfo* line = el_line(editor_.get());
        std::string typed(line->buffer, line->cursor);
        typed.erase(0, typed.find_first_not_of(' '));
        Lines candidates = completer_(typed);
        std::erase_if(candidates, [&](const std::string& candidate) { return !candidate.starts_with(typed); });
        if (candidates.empty()) {
            return CC_REFRESH_BEEP;
        }
        const std::string certain = candidates.size() == 1 ? candidates.front() + ' ' : commonBeginning(candidates);
        el_insertstr(editor_.get(), certain.substr(typed.size()).c_str());
        if (candidates.size() == 1) {
            return CC_REFRESH;
        }
        print('\n' + inColumns(candidates));
        return CC_REDISPLAY;
    }

    unsigned char paste() {
        std::wstring block;
        wchar_t lineEnd = 0;
        for (wchar_t key = 0; !block.ends_with(pasteEnds);) {
            if (el_wgetc(editor_.get(), &key) != 1) {
                return CC_EOF;
            }
            // The terminal may have swapped CR and LF: either, or a pair of both, is one line end.
            const bool endsLine = key == L'\r' || key == L'\n';
            const bool completesPair = endsLine && lineEnd != 0 && key != lineEnd;
            lineEnd = endsLine && !completesPair ? key : 0;
            if (!completesPair) {
                block += endsLine ? L'\n' : key;
            }
        }
        block.resize(block.size() - pasteEnds.size());
        el_winsertstr(editor_.get(), block.c_str());
        return CC_REFRESH;
    }

    unsigned char abandon() {
        abandoned_ = true;
        return CC_NEWLINE;
    }

    Completer completer_;
    std::string prompt_;
    bool abandoned_ = false;
    std::unique_ptr<History, decltype(&history_end)> history_{history_init(), history_end};
    std::unique_ptr<EditLine, decltype(&el_end)> editor_{el_init("trelvon", stdin, stdout, stderr), el_end};
};

LineEditor::LineEditor(Completer completer) {
    if (isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0) {
        // The databases hold UTF-8, whatever the operator's locale says.
        std::setlocale(LC_CTYPE, "C.UTF-8");
        terminal_ = std::make_unique<Terminal>(std::move(completer));
    }
}

LineEditor::~LineEditor() = default;

std::optional<std::string> LineEditor::read(std::string_view prompt) {
    return terminal_ ? terminal_->read(prompt) : readPlainLine(prompt);
}

std::optional<std::string> LineEditor::readMasked(std::string_view prompt) {
    if (isatty(STDIN_FILENO) == 0) {
        return readPlainLine(prompt);
    }
    const HiddenTyping hidden;
    print(prompt);
    auto text = readHiddenKeys();
    print("\n");
    return text;
}

void LineEditor::addToHistory(const std::string& input) {
    if (terminal_) {
        terminal_->addToHistory(input);
    }
}

void LineEditor::clearScreen() {
    print("\033[H\033[2J");
}

}  // namespace trelvon
