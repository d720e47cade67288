#pragma once

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

// The subscribers of the SIP proxy, kept through `kamctl`. The callers decide whether there is a proxy (voipgateway).
namespace trelvon {

// kamctl pastes its arguments into SQL, and runs `credentials $1 $2` unquoted, so that its shell splits a password
// at blanks and expands `*`, `?` and `[` against its working folder before it computes what the proxy checks. It is
// handed only what these accept.
bool isProxyNumber(std::string_view number);
bool isProxyPassword(std::string_view password);
// A password that kamctl's shell would split or expand, which the proxy would then check in place of it.
class SplitByKamctl : public std::invalid_argument {
public:
    using invalid_argument::invalid_argument;
};
// Throws, saying why and naming the characters, when kamctl cannot be handed the number and the password:
// SplitByKamctl for what its shell would change, std::invalid_argument for the rest.
void requireFitForKamctl(std::string_view number, std::string_view password);

// kamctl's exit status, its words and their language are no guide to what it did: it can exit 0 after a failure and
// non-zero after success, says nothing of a connection lost at its statement, and echoes the SIP domain and the
// password, which may hold any failure word. So each call is read back through kamctl itself, with a query whose
// answer bears marks of ours that only a working database gives. Such an answer is whole only where kamctl also ended
// well and its error stream tells of no failure: a database client whose connection is lost after its first rows
// (psql with a FETCH_COUNT, from a .psqlrc, which kamctl lets it read) has printed those rows, marks and all.
struct ProxySubscriber {
    std::string domain;
    std::string ha1;
};
std::string subscriberQuery(std::string_view number);
// The subscribers that kamctl's answer to subscriberQuery lists; nothing when it is no whole answer of a working
// database.
std::optional<std::vector<ProxySubscriber>> subscribersIn(const ProcessResult& answer);
// Whether one of them signs in with the password, as the proxy checks it: by the digest of number, domain and password.
bool holdsPassword(const std::vector<ProxySubscriber>& subscribers, std::string_view number, std::string_view password);

// Which of many numbers the proxy holds a subscriber of, in any domain, asked in few reads: a read for each number
// would start kamctl and its database client for each. heldNamesIn gives the names that kamctl's answer to
// heldNamesQuery lists, in lower case, as a database may compare names without their case; nothing when it is no
// whole answer of a working database. proxySubscribersAmong asks of those that kamctl can be handed, and gives nothing,
// and logs why, when a read gets no answer.
std::string heldNamesQuery(const std::vector<std::string>& numbers);
std::optional<std::set<std::string>> heldNamesIn(const ProcessResult& answer);
std::optional<std::set<std::string>> proxySubscribersAmong(const std::vector<std::string>& numbers);

// Each is true only where the read-back shows it done: the one subscriber of the name there with the password (an
// `add` over one that is there already gives it the password), or gone. With more than one of the name, as in another
// domain, the proxy may check any of them, so the step is not known done, and the log names them. Otherwise false, and
// logged. The words of a call that was given a password are never logged, as kamctl echoes it.
bool createKamailioExt(std::string_view number, std::string_view password);
// The same for a number that is being made, whose command answers as its own where the step is not known done, but
// fails, and is taken back, where the proxy holds other subscribers of the name: none of its passwords is then known to
// sign in.
void addSubscriberOfNewNumber(std::string_view number, std::string_view password);
bool updateKamailioPwd(std::string_view number, std::string_view password);
// Also true when there was no such subscriber; false when it may still be there.
bool deleteKamailioExt(std::string_view number);

// Throws when kamctl will not be run now, such as after it ran out of time earlier in this command (see
// requireRunnable). A step that removes or changes what kamctl is to make again asks first, and is not taken then.
void requireKamctl();

}  // namespace trelvon
