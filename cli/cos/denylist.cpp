#include "core/kit.h"
#include "cos/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable deniedNumbers{"pbx.denylist", "number"};

constexpr RangeRules outsideNumbers{.largeBounds = true};
constexpr char badRange[] = "error- number range should be numbric";

std::string denylistAdd(Sql& db, std::string_view number) {
    const CheckLock record(db, deniedNumbers, number);
    if (deniedNumbers.has(db, number)) {
        return fmt::format("{}already define in denylist\n", number);
    }
    const bool added = db.execute("INSERT INTO pbx.denylist (number) VALUES ($1)", number) > 0;
    return fmt::format("{} added {}\n", added ? "Denylist" : "Fail- denylist", number);
}

std::string readDenyList(Sql& db) {
    constexpr Listing layout{.entry = "%d- %s\t",
                             .perLine = 6,
                             .heading = " :System Restrict Number: \n",
                             .whenEmpty = "System denylist empty\n"};
    return listing(layout, db.query("SELECT number FROM pbx.denylist ORDER BY number"));
}

std::string denylistDelete(Sql& db, std::string_view number) {
    const bool deleted = isAll(number) ? db.execute("DELETE FROM pbx.denylist") > 0 : deniedNumbers.remove(db, number);
    return fmt::format("{} deleted {}\n", deleted ? "Denylist" : "Fail- denylist", number);
}

}  // namespace

std::string denylist::create(const Words& words) {
    if (words.size() < 3) {
        return "error-denylist command use: denylist add 'number / range'";
    }
    const Numbers numbers(words[2], outsideNumbers);
    if (const auto refusal = numbers.refusal(badRange)) {
        return *refusal;
    }
    return changeEach(numbers, {.log = "Exception at create denylist Error:"}, [](Sql& db, const std::string& number) {
        return attempt({.log = "Exception at denylistAdd Error:", .reply = "-Err denylistAdd:" + number},
                       [&] { return denylistAdd(db, number); });
    });
}

std::string denylist::read(const Words& /*words*/) {
    return show({.log = "Exception at readDenyList Error:", .reply = "-Err read denyList \n"}, readDenyList);
}

std::string denylist::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-denylist command use: denylist delete 'all/number'";
    }
    const Numbers numbers(words[2], outsideNumbers);
    if (const auto refusal = numbers.refusal(badRange)) {
        return *refusal;
    }
    return changeEach(numbers, {.log = "Exception at delete denylist Error:"}, [](Sql& db, const std::string& number) {
        return attempt({.log = "Exception at denylistDelete Error:", .reply = "-Err denylistDelete:" + number},
                       [&] { return denylistDelete(db, number); });
    });
}

}  // namespace trelvon
