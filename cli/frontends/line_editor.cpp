#include "frontends/line_editor.h"

#include <histedit.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cwchar>
#include <deque>
#include <iostream>

#include <fmt/core.h>

#include "core/stopping.h"
#include "platform/process.h"

namespace trelvon {
namespace {

using Lines = std::vector<std::string>;
using Bytes = std::deque<char>;

constexpr int historySize = 500;
constexpr std::size_t readBlock = 65536;

// More candidates than this are listed only when the operator says so.
constexpr std::size_t mostListedUnasked = 100;

// Between these two, the terminal puts marks around what is pasted.
constexpr std::string_view markPastes = "\033[?2004h";
constexpr std::string_view stopMarkingPastes = "\033[?2004l";
constexpr const wchar_t* pasteBegins = L"\033[200~";
constexpr std::wstring_view pasteEnds = L"\033[201~";

constexpr char interruptKey = CTRL('C');
constexpr char quitKey = CTRL('\\');

// A byte that is not part of valid UTF-8 stands for itself in the editor as one of U+DC80 to U+DCFF, which UTF-8
// cannot hold, so that it is shown and comes back unchanged.
constexpr wchar_t firstEscapedByte = 0xDC80;
constexpr wchar_t lastEscapedByte = 0xDCFF;

volatile std::sig_atomic_t interruptSignalled = 0;

// What the handler of SIGTERM and SIGHUP gives the terminal back, while there is an editor on it.
termios modesToRestore{};
volatile std::sig_atomic_t restoresTerminal = 0;

// Whether a command runs, and the signal that is to end the process once it has ended.
volatile std::sig_atomic_t commandRuns = 0;
volatile std::sig_atomic_t signalAfterCommand = 0;

void noteInterrupt(int /*number*/) {
    interruptSignalled = 1;
}

void restoreTerminalAndEnd(int number) {
    killProgramsUnderLimit();
    if (restoresTerminal != 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &modesToRestore);
        [[maybe_unused]] const ssize_t written =
            write(STDOUT_FILENO, stopMarkingPastes.data(), stopMarkingPastes.size());
    }
    std::signal(number, SIG_DFL);
    std::raise(number);
}

// A second such signal, as a hang-up may bring, changes nothing: the command's time to finish is bounded already.
void endAfterCommand(int number) {
    if (commandRuns == 0) {
        restoreTerminalAndEnd(number);
        return;
    }
    if (signalAfterCommand == 0) {
        signalAfterCommand = number;
        askToStop();
        alarm(static_cast<unsigned int>(stopLimit.count()));
    }
}

void endOnAlarm(int /*number*/) {
    restoreTerminalAndEnd(signalAfterCommand);
}

void print(std::string_view text) {
    std::cout << text << std::flush;
}

bool continuesCharacter(char byte) {
    return (byte & 0xC0) == 0x80;
}

// Takes one character from the front of the bytes. more() adds a byte when they end inside a character, or says false.
template <typename More>
wchar_t takeCharacter(Bytes& bytes, More more) {
    std::mbstate_t state{};
    for (std::size_t used = 0; used < bytes.size() || more();) {
        wchar_t character = 0;
        const char byte = bytes[used++];
        const std::size_t result = std::mbrtowc(&character, &byte, 1, &state);
        if (result == static_cast<std::size_t>(-2)) {
            continue;
        }
        if (result == static_cast<std::size_t>(-1) || (character >= firstEscapedByte && character <= lastEscapedByte)) {
            break;
        }
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(used));
        return character;
    }
    const auto first = static_cast<unsigned char>(bytes.front());
    bytes.pop_front();
    return first < 0x80 ? first : firstEscapedByte - 0x80 + first;
}

std::wstring decoded(std::string_view text) {
    Bytes bytes(text.begin(), text.end());
    std::wstring characters;
    while (!bytes.empty()) {
        characters += takeCharacter(bytes, [] { return false; });
    }
    return characters;
}

std::string encoded(std::wstring_view characters) {
    std::string text;
    for (const wchar_t character : characters) {
        if (character >= firstEscapedByte && character <= lastEscapedByte) {
            text += static_cast<char>(character - firstEscapedByte + 0x80);
            continue;
        }
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        const std::size_t length = std::wcrtomb(bytes, character, &state);
        if (length != static_cast<std::size_t>(-1)) {
            text.append(bytes, length);
        }
    }
    return text;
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

// Blocks until the terminal has input, whatever its modes ask of read(); false at its end.
bool waitForInput() {
    pollfd input{.fd = STDIN_FILENO, .events = POLLIN};
    int ready = 0;
    while ((ready = poll(&input, 1, -1)) < 0 && errno == EINTR) {
    }
    return ready == 1 && (input.revents & POLLIN) != 0;
}

bool inputWaiting() {
    pollfd input{.fd = STDIN_FILENO, .events = POLLIN};
    return poll(&input, 1, 0) == 1 && (input.revents & POLLIN) != 0;
}

// Appends what has been typed, at most the given number of bytes, once there is any; false at the end of the input.
bool readInto(Bytes& bytes, std::size_t most = readBlock) {
    if (!waitForInput()) {
        return false;
    }
    std::array<char, readBlock> block{};
    ssize_t size = 0;
    while ((size = ::read(STDIN_FILENO, block.data(), std::min(most, block.size()))) < 0 && errno == EINTR) {
    }
    if (size <= 0) {
        return false;
    }
    bytes.insert(bytes.end(), block.begin(), block.begin() + size);
    return true;
}

// While it lives, keys arrive one by one, unseen, and none of them raises a signal.
class HiddenTyping {
public:
    HiddenTyping() {
        tcgetattr(STDIN_FILENO, &before_);
        termios hidden = before_;
        hidden.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG);
        hidden.c_cc[VMIN] = 1;
        hidden.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSADRAIN, &hidden);
    }
    HiddenTyping(const HiddenTyping&) = delete;
    HiddenTyping& operator=(const HiddenTyping&) = delete;
    ~HiddenTyping() { tcsetattr(STDIN_FILENO, TCSADRAIN, &before_); }

private:
    termios before_{};
};

void eraseLastCharacter(std::string& text) {
    const auto last = std::find_if_not(text.rbegin(), text.rend(), continuesCharacter);
    text.erase(last == text.rend() ? text.begin() : std::prev(last.base()), text.end());
}

std::optional<std::string> readHiddenKeys(Bytes& typed) {
    std::string text;
    while (!typed.empty() || readInto(typed, 1)) {
        const char key = typed.front();
        typed.pop_front();
        switch (key) {
            case CTRL('D'):
                return std::nullopt;
            case '\n':
            case '\r':
                return text;
            case interruptKey:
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

class LineEditor::Signals {
    using Handling = struct sigaction;

public:
    Signals() {
        handle(SIGINT, noteInterrupt);
        handle(SIGQUIT, noteInterrupt);
        handle(SIGTERM, endAfterCommand);
        handle(SIGHUP, endAfterCommand);
        handle(SIGALRM, endOnAlarm);
    }
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;
    ~Signals() {
        for (const auto& [number, handling] : previous_) {
            sigaction(number, &handling, nullptr);
        }
    }

private:
    void handle(int number, void (*handler)(int)) {
        Handling handling{};
        handling.sa_handler = handler;
        handling.sa_flags = SA_RESTART;
        sigemptyset(&handling.sa_mask);
        previous_.emplace_back(number, Handling{});
        sigaction(number, &handling, &previous_.back().second);
    }

    std::vector<std::pair<int, Handling>> previous_;
};

class LineEditor::Terminal {
public:
    explicit Terminal(Completer completer) : completer_(std::move(completer)) {
        modesToRestore = usual_;
        restoresTerminal = 1;

        HistEventW event;
        history_w(history_.get(), &event, H_SETSIZE, historySize);
        history_w(history_.get(), &event, H_SETUNIQUE, 1);

        EditLine* editor = editor_.get();
        el_set(editor, EL_CLIENTDATA, this);
        el_set(editor, EL_EDITOR, "emacs");
        el_wset(editor, EL_HIST, history_w, history_.get());
        el_set(editor, EL_PROMPT, +[](EditLine* asking) { return of(asking).prompt_.data(); });
        el_wset(
            editor, EL_GETCFN,
            +[](EditLine* reading, wchar_t* character) { return of(reading).readCharacter(*character); });
        // Ctrl-C and Ctrl-\ are keys like any other. While a command runs, what is typed waits unseen and whole, not
        // cut into lines by the terminal, and those keys cannot end the command's programs either. Neither mode turns
        // CR into LF or back: the editor takes the keyboard only after it shows the prompt, and a paste that arrives
        // across the change must keep its line ends as they were sent.
        el_set(editor, EL_SETTY, "-d", "-isig", "-icrnl", "-inlcr", nullptr);
        el_set(editor, EL_SETTY, "-x", "-icanon", "-echo", "-echonl", "-isig", "-iexten", "-icrnl", "-inlcr", nullptr);
        el_set(editor, EL_BIND, "\033[3~", "ed-delete-next-char", nullptr);
        el_set(editor, EL_BIND, "^W", "ed-delete-prev-word", nullptr);
        // The editor's own command line could bind a key to an outside editor, and so get round the escape password.
        el_set(editor, EL_BIND, "\033x", "ed-unassigned", nullptr);
        el_set(editor, EL_BIND, "\033X", "ed-unassigned", nullptr);
        bind<&Terminal::complete>(L"\t", L"complete");
        bind<&Terminal::paste>(pasteBegins, L"paste");
        bind<&Terminal::abandon>(L"^C", L"abandon");
        el_wset(editor, EL_BIND, L"\x1c", L"abandon", nullptr);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    ~Terminal() {
        editor_.reset();
        tcsetattr(STDIN_FILENO, TCSADRAIN, &usual_);
        restoresTerminal = 0;
    }

    std::optional<std::string> read(std::string_view prompt) {
        dropInterruptedTyping();
        prompt_ = prompt;
        abandoned_ = false;
        int length = 0;
        print(markPastes);
        const wchar_t* input = el_wgets(editor_.get(), &length);
        print(stopMarkingPastes);
        if (input == nullptr || abandoned_) {
            print("\n");
            return abandoned_ ? std::optional<std::string>("") : std::nullopt;
        }
        return encoded({input, static_cast<std::size_t>(length)});
    }

    std::optional<std::string> readMasked() { return readHiddenKeys(typed_); }

    // Whether Ctrl-C or Ctrl-\ is among what was typed; if so, drops all up to the last of them.
    bool dropInterruptedTyping() {
        while (inputWaiting() && readInto(typed_)) {
        }
        const auto last = std::find_if(typed_.rbegin(), typed_.rend(),
                                       [](char key) { return key == interruptKey || key == quitKey; });
        if (last == typed_.rend()) {
            return false;
        }
        typed_.erase(typed_.begin(), last.base());
        return true;
    }

    int runInTerminal(const std::vector<std::string>& argv) {
        termios own{};
        tcgetattr(STDIN_FILENO, &own);
        tcsetattr(STDIN_FILENO, TCSADRAIN, &usual_);
        const int status = trelvon::runInTerminal(argv);
        tcsetattr(STDIN_FILENO, TCSADRAIN, &own);
        return status;
    }

    void addToHistory(const std::string& input) {
        HistEventW event;
        history_w(history_.get(), &event, H_ENTER, decoded(input).c_str());
    }

private:
    static Terminal& of(EditLine* editor) {
        void* terminal = nullptr;
        el_get(editor, EL_CLIENTDATA, &terminal);
        return *static_cast<Terminal*>(terminal);
    }

    static termios currentModes() {
        termios modes{};
        tcgetattr(STDIN_FILENO, &modes);
        return modes;
    }

    template <unsigned char (Terminal::*action)()>
    void bind(const wchar_t* key, const wchar_t* name) {
        el_wset(editor_.get(), EL_ADDFN, name, name, +[](EditLine* editor, wint_t) { return (of(editor).*action)(); });
        el_wset(editor_.get(), EL_BIND, key, name, nullptr);
    }

    // What was typed while a command ran comes first.
    int readCharacter(wchar_t& character) {
        if (typed_.empty() && !readInto(typed_)) {
            return 0;
        }
        character = takeCharacter(typed_, [this] { return readInto(typed_); });
        return 1;
    }

    unsigned char complete() {
        const LineInfoW* line = el_wline(editor_.get());
        std::string typed = encoded({line->buffer, static_cast<std::size_t>(line->cursor - line->buffer)});
        typed.erase(0, typed.find_first_not_of(' '));
        Lines candidates = completer_(typed);
        std::erase_if(candidates, [&](const std::string& candidate) { return !candidate.starts_with(typed); });
        if (candidates.empty()) {
            return CC_REFRESH_BEEP;
        }
        const std::string certain = candidates.size() == 1 ? candidates.front() + ' ' : commonBeginning(candidates);
        el_winsertstr(editor_.get(), decoded(certain.substr(typed.size())).c_str());
        if (candidates.size() == 1) {
            return CC_REFRESH;
        }
        if (candidates.size() <= mostListedUnasked ||
            confirm(fmt::format("Display all {} possibilities? (y or n)", candidates.size()))) {
            print('\n' + inColumns(candidates));
        } else {
            print("\n");
        }
        return CC_REDISPLAY;
    }

    bool confirm(std::string_view question) {
        print('\n' + std::string(question));
        wchar_t answer = 0;
        return el_wgetc(editor_.get(), &answer) == 1 && (answer == L'y' || answer == L'Y' || answer == L' ');
    }

    unsigned char paste() {
        std::wstring block;
        wchar_t lineEnd = 0;
        for (wchar_t key = 0; !block.ends_with(pasteEnds);) {
            if (el_wgetc(editor_.get(), &key) != 1) {
                return CC_EOF;
            }
            // A pasted line ends in CR, LF or a pair of both, as the program that it comes from wrote it.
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

    const termios usual_ = currentModes();
    Completer completer_;
    std::string prompt_;
    bool abandoned_ = false;
    // What was read from the terminal and not yet taken.
    Bytes typed_;
    std::unique_ptr<HistoryW, decltype(&history_wend)> history_{history_winit(), history_wend};
    std::unique_ptr<EditLine, decltype(&el_end)> editor_{el_init("trelvon", stdin, stdout, stderr), el_end};
};

LineEditor::LineEditor(Completer completer) : signals_(std::make_unique<Signals>()) {
    if (isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0) {
        // The databases hold UTF-8, whatever the operator's locale says.
        std::setlocale(LC_CTYPE, "C.UTF-8");
        terminal_ = std::make_unique<Terminal>(std::move(completer));
    }
}

LineEditor::~LineEditor() = default;

LineEditor::CommandRun::CommandRun(LineEditor& /*editor*/) {
    commandRuns = 1;
}

LineEditor::CommandRun::~CommandRun() {
    commandRuns = 0;
    if (const int number = signalAfterCommand; number != 0) {
        restoreTerminalAndEnd(number);
    }
}

std::optional<std::string> LineEditor::read(std::string_view prompt) {
    if (!terminal_) {
        return interrupted() ? std::nullopt : readPlainLine(prompt);
    }
    interruptSignalled = 0;
    return terminal_->read(prompt);
}

std::optional<std::string> LineEditor::readMasked(std::string_view prompt) {
    if (isatty(STDIN_FILENO) == 0) {
        return readPlainLine(prompt);
    }
    Bytes ownTyping;
    const HiddenTyping hidden;
    print(prompt);
    auto text = terminal_ ? terminal_->readMasked() : readHiddenKeys(ownTyping);
    print("\n");
    return text;
}

bool LineEditor::interrupted() {
    const bool keyPressed = terminal_ && terminal_->dropInterruptedTyping();
    if (keyPressed) {
        interruptSignalled = 1;
    }
    return interruptSignalled != 0;
}

bool LineEditor::pause(std::chrono::milliseconds length) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + length;
    pollfd input{.fd = STDIN_FILENO, .events = POLLIN};
    while (!interrupted()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) {
            return true;
        }
        // Without a terminal to watch, or at its end, only a signal shortens the wait.
        const bool watching = terminal_ && input.fd >= 0;
        if (poll(&input, watching ? 1 : 0, static_cast<int>(left.count())) > 0 && (input.revents & POLLIN) == 0) {
            input.fd = -1;
        }
    }
    return false;
}

int LineEditor::runInTerminal(const std::vector<std::string>& argv) {
    return terminal_ ? terminal_->runInTerminal(argv) : trelvon::runInTerminal(argv);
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
