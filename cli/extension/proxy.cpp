#include "extension/proxy.h"

#include <algorithm>
#include <iterator>

#include "core/checks.h"
#include "core/failure.h"
#include "platform/crypto.h"
#include "platform/process.h"
#include "platform/text.h"

namespace trelvon {
namespace {

// The first column of every row of the read-back: one row that any working database gives, and one for each
// subscriber of the name. No line that kamctl or a database client prints on its own begins so.
constexpr std::string_view answeredMark = "trelvon-answered";
constexpr std::string_view subscriberMark = "trelvon-subscriber";
// That of a row of the read of which names among many the proxy holds: the name and its domain.
constexpr std::string_view heldMark = "trelvon-held";
// The names that one read asks for: a few hundred, far within what a program's argument may hold.
constexpr std::size_t namesInARead = 500;

// What kamctl's shell splits a password at, or expands it by, as it runs `credentials $1 $2` unquoted.
constexpr std::string_view unquotedShellCharacters = " *?[";

// The fields of a row of the read-back, as psql (`|`, or the tabs that kamctl asks of it) and the MySQL client (tabs)
// print them; nothing for a line that does not begin with the mark, such as kamctl's echo of the query.
std::optional<std::vector<std::string>> fieldsAfter(std::string_view mark, std::string_view line) {
    if (!line.starts_with(mark) || line.size() == mark.size()) {
        return std::nullopt;
    }
    const char separator = line[mark.size()];
    if (separator != '|' && separator != '\t') {
        return std::nullopt;
    }
    return splitKeepingEmpty(line.substr(mark.size() + 1), separator);
}

// kamctl's and its database client's lines, on one line and cut short, for the log; without kamctl's echo of the
// read-back's query, which says nothing of what failed.
std::string wordsOf(std::string_view printed) {
    std::vector<std::string> lines;
    for (const std::string& line : splitLines(printed)) {
        if (const std::string words = trim(line);
            !words.empty() && !contains(words, answeredMark) && std::ranges::find(lines, words) == lines.end()) {
            lines.push_back(words);
        }
    }
    std::string words = join(lines, " | ");
    std::ranges::replace_if(words, [](unsigned char byte) { return byte < ' ' || byte == 0x7f; }, ' ');
    constexpr std::size_t longest = 600;
    return words.size() > longest ? words.substr(0, longest) + "..." : words;
}

// What kamctl said of a read that gave no whole answer, for the log: the failure first, before any rows of a cut one.
std::string wordsOf(const ProcessResult& answer) {
    const std::string words = wordsOf(answer.errors + "\n" + answer.output);
    return answer.status == 0 ? words : fmt::format("{} (kamctl ended with status {})", words, answer.status);
}

// A line of kamctl's error stream that tells of no failure: a warning or a notice, as psql (`psql: warning:`), the
// database server (`WARNING:`, `NOTICE:`) and the MySQL client (`mysql: [Warning]`) word them in the C locale.
bool isWarning(std::string_view line) {
    constexpr std::string_view warnings[] = {"WARNING:", "NOTICE:", "warning:", "[Warning]", "[Note]"};
    const auto isOne = [&](std::string_view text) {
        return std::ranges::any_of(warnings, [&](std::string_view warning) { return text.starts_with(warning); });
    };
    const std::size_t program = line.find(": ");
    return isOne(line) ||
           (program != std::string_view::npos && line.substr(0, program).find(' ') == std::string_view::npos &&
            isOne(line.substr(program + 2)));
}

// A line that the database server adds to the message before it (`DETAIL:`, `HINT:`, ...), which tells only of that.
bool isMoreOfAMessage(std::string_view line) {
    constexpr std::string_view fields[] = {"DETAIL:", "HINT:", "CONTEXT:", "QUERY:", "LOCATION:"};
    return std::ranges::any_of(fields, [&](std::string_view field) { return line.starts_with(field); });
}

// The output of a read, where it is its whole answer; the empty text, which bears no mark, where it is not.
std::string_view wholeAnswer(const ProcessResult& answer) {
    bool failed = answer.status != 0;
    bool afterAWarning = false;
    for (const std::string& line : splitLines(answer.errors)) {
        if (const std::string text = trim(line); !text.empty()) {
            afterAWarning = isWarning(text) || (afterAWarning && isMoreOfAMessage(text));
            failed = failed || !afterAWarning;
        }
    }
    return failed ? std::string_view() : std::string_view(answer.output);
}

std::string describe(std::string_view action, std::string_view number) {
    return fmt::format("kamctl {} {}", action, number);
}

// The subscribers of the number, as kamctl's database now holds them. Throws when it gives no answer.
std::vector<ProxySubscriber> readBack(std::string_view action, std::string_view number) {
    // As the database user of the change itself, which `kamctl db exec` is, the read-back reaches what it changed.
    const ProcessResult result = runProgram({"kamctl", "db", "exec", subscriberQuery(number)});
    if (std::optional<std::vector<ProxySubscriber>> subscribers = subscribersIn(result)) {
        return std::move(*subscribers);
    }
    throw std::runtime_error(fmt::format("{} is not known done: kamctl's database did not answer the read-back: {}",
                                         describe(action, number), wordsOf(result)));
}

// The rows of the name, as a log may name them: the digest, which signs in as the password does, is left out.
std::string rowsOf(std::string_view number, const std::vector<ProxySubscriber>& subscribers) {
    std::vector<std::string> rows;
    for (const ProxySubscriber& subscriber : subscribers) {
        rows.push_back(fmt::format("{}@{}", number, subscriber.domain));
    }
    return join(rows, ", ");
}

// The proxy checks the first row of the name that its database returns, which may be any of them: with more than one,
// no password that the number is given is known to sign in, nor is the number known to be refused where it should be.
class ManySubscribersOfTheName : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void requireOneSubscriber(std::string_view action, std::string_view number,
                          const std::vector<ProxySubscriber>& subscribers) {
    if (subscribers.size() > 1) {
        throw ManySubscribersOfTheName(fmt::format(
            "{} is not known done: the proxy holds {} subscribers of the name, of which it may check any: {}",
            describe(action, number), subscribers.size(), rowsOf(number, subscribers)));
    }
}

ProcessResult runKamctl(std::string_view action, std::string_view number, std::optional<std::string_view> password) {
    std::vector<std::string> argv{"kamctl", std::string(action), std::string(number)};
    if (password) {
        argv.emplace_back(*password);
    }
    return runProgram(argv);
}

// An `add` over a subscriber that is there already changes nothing, and says so: that one is given the password.
void kamctl(std::string_view action, std::string_view number, std::optional<std::string_view> password) {
    requireFitForKamctl(number, password.value_or(""));
    const ProcessResult result = runKamctl(action, number, password);
    std::vector<ProxySubscriber> subscribers = readBack(action, number);
    if (!password) {
        if (!subscribers.empty()) {
            throw std::runtime_error(fmt::format("{} is not done: the subscriber is still there; kamctl said: {}",
                                                 describe(action, number), wordsOf(result.output + result.errors)));
        }
        return;
    }
    requireOneSubscriber(action, number, subscribers);
    if (holdsPassword(subscribers, number, *password)) {
        return;
    }
    if (action == "add" && !subscribers.empty()) {
        objlog.info("The proxy holds a subscriber {} already; it is given the number's password", number);
        runKamctl("passwd", number, password);
        subscribers = readBack("passwd", number);
        requireOneSubscriber("passwd", number, subscribers);
        if (holdsPassword(subscribers, number, *password)) {
            return;
        }
    }
    throw std::runtime_error(fmt::format(
        "{} is not done: {}; its output, which holds the password, is not logged", describe(action, number),
        subscribers.empty() ? "the proxy has no such subscriber" : "the subscriber does not hold the password"));
}

bool attemptKamctl(std::string_view operation, std::string_view action, std::string_view number,
                   std::optional<std::string_view> password = std::nullopt) {
    try {
        kamctl(action, number, password);
        return true;
    } catch (const std::exception& error) {
        objlog.error("Exception at {} Error: {}", operation, error.what());
        return false;
    }
}

}  // namespace

bool isProxyNumber(std::string_view number) {
    return consistsOf(toLower(number), "abcdefghijklmnopqrstuvwxyz0123456789*#+._");
}

bool isProxyPassword(std::string_view password) {
    return password.find_first_of("'\"\\") == std::string_view::npos &&
           password.find_first_of(unquotedShellCharacters) == std::string_view::npos && !hasControlCharacter(password);
}

void requireFitForKamctl(std::string_view number, std::string_view password) {
    if (!isProxyNumber(number)) {
        throw std::invalid_argument(fmt::format("the number {} is not fit for kamctl", number));
    }
    if (password.find_first_of("'\"\\") != std::string_view::npos || hasControlCharacter(password)) {
        throw std::invalid_argument(fmt::format(
            "the password of {} holds a quote, a backslash or a control character, which kamctl would paste into SQL",
            number));
    }
    std::vector<std::string> named;
    for (const char character : unquotedShellCharacters) {
        if (password.find(character) != std::string_view::npos) {
            named.push_back(character == ' ' ? "a blank" : fmt::format("'{}'", character));
        }
    }
    if (!named.empty()) {
        throw SplitByKamctl(
            fmt::format("the SIP password of {} holds {}, which the proxy's kamctl would split or "
                        "expand; it may hold no blank, '*', '?' or '['",
                        number, join(named, " and ")));
    }
}

std::string subscriberQuery(std::string_view number) {
    // The number is one that isProxyNumber accepts, so it stands in quotes as it is.
    return fmt::format(
        "SELECT '{}' AS answered, '' AS domain, '' AS ha1 UNION ALL SELECT '{}', domain, ha1 FROM subscriber WHERE "
        "username = '{}'",
        answeredMark, subscriberMark, number);
}

std::optional<std::vector<ProxySubscriber>> subscribersIn(const ProcessResult& answer) {
    bool answered = false;
    std::vector<ProxySubscriber> subscribers;
    for (const std::string& line : splitLines(wholeAnswer(answer))) {
        if (fieldsAfter(answeredMark, line)) {
            answered = true;
        } else if (const auto fields = fieldsAfter(subscriberMark, line)) {
            // Every such row is a subscriber that is there, even one whose domain holds the separator.
            const std::string ha1 = fields->back();
            const std::string separator(1, line[subscriberMark.size()]);
            const std::vector<std::string> domain(fields->begin(), fields->end() - 1);
            subscribers.push_back({.domain = join(domain, separator), .ha1 = toLower(trim(ha1))});
        }
    }
    return answered ? std::optional(std::move(subscribers)) : std::nullopt;
}

bool holdsPassword(const std::vector<ProxySubscriber>& subscribers, std::string_view number,
                   std::string_view password) {
    return std::ranges::any_of(subscribers, [&](const ProxySubscriber& subscriber) {
        return subscriber.ha1 == toHex(md5(fmt::format("{}:{}:{}", number, subscriber.domain, password)));
    });
}

std::string heldNamesQuery(const std::vector<std::string>& numbers) {
    std::vector<std::string> quoted;
    for (const std::string& number : numbers) {
        // Only numbers that isProxyNumber accepts, which stand in quotes as they are.
        if (!isProxyNumber(number)) {
            throw std::invalid_argument(fmt::format("the number {} is not fit for kamctl", number));
        }
        quoted.push_back(fmt::format("'{}'", number));
    }
    return fmt::format(
        "SELECT '{}' AS answered, '' AS username UNION ALL SELECT '{}', username FROM subscriber WHERE username IN "
        "({})",
        answeredMark, heldMark, join(quoted, ", "));
}

std::optional<std::set<std::string>> heldNamesIn(const ProcessResult& answer) {
    bool answered = false;
    std::set<std::string> names;
    for (const std::string& line : splitLines(wholeAnswer(answer))) {
        if (fieldsAfter(answeredMark, line)) {
            answered = true;
        } else if (const auto fields = fieldsAfter(heldMark, line); fields && !fields->empty()) {
            names.insert(toLower(trim(fields->front())));
        }
    }
    return answered ? std::optional(std::move(names)) : std::nullopt;
}

std::optional<std::set<std::string>> proxySubscribersAmong(const std::vector<std::string>& numbers) {
    std::vector<std::string> asked;
    std::ranges::copy_if(numbers, std::back_inserter(asked), isProxyNumber);
    std::set<std::string> held;
    for (std::size_t first = 0; first < asked.size(); first += namesInARead) {
        const std::vector<std::string> some(asked.begin() + first,
                                            asked.begin() + std::min(asked.size(), first + namesInARead));
        const ProcessResult result = runProgram({"kamctl", "db", "exec", heldNamesQuery(some)});
        const std::optional<std::set<std::string>> names = heldNamesIn(result);
        if (!names) {
            objlog.error("The proxy was not asked which of {} numbers it holds: kamctl's database did not answer: {}",
                         asked.size(), wordsOf(result));
            return std::nullopt;
        }
        held.insert(names->begin(), names->end());
    }
    return held;
}

bool createKamailioExt(std::string_view number, std::string_view password) {
    objlog.debug("sbc command Executed: kamctl add {} ****", number);
    return attemptKamctl("createKamailioExt", "add", number, password);
}

void addSubscriberOfNewNumber(std::string_view number, std::string_view password) {
    objlog.debug("sbc command Executed: kamctl add {} ****", number);
    try {
        kamctl("add", number, password);
    } catch (const ManySubscribersOfTheName&) {
        // The command's frame logs it, and the number is taken back.
        throw;
    } catch (const std::exception& error) {
        objlog.error("Exception at createKamailioExt Error: {}", error.what());
    }
}

bool updateKamailioPwd(std::string_view number, std::string_view password) {
    const bool done = attemptKamctl("updateKamailioPwd", "passwd", number, password);
    if (done) {
        objlog.debug("sbc command Executed : kamctl passwd {}", number);
    }
    return done;
}

void requireKamctl() {
    requireRunnable("kamctl");
}

bool deleteKamailioExt(std::string_view number) {
    const bool done = attemptKamctl("deleteKamailioExt", "rm", number);
    if (done) {
        objlog.debug("sbc command Executed : kamctl rm {}", number);
    }
    return done;
}

}  // namespace trelvon
