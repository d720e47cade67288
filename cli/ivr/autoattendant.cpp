#include "ivr/autoattendant.h"

#include "core/kit.h"
#include "extension/removal.h"
#include "ivr/modules.h"

namespace trelvon {
namespace {

using attendant::badRange;
using attendant::settings;

constexpr KeyedTable attendants{"pbx.extensions", "extension", "extension_type = 'autoattendant'"};

std::string notCreated(std::string_view number) {
    return fmt::format("Fail to create Auto Attendant => {}\n", number);
}

std::string create_attd_number(Sql& db, std::string_view number) {
    NumberClaim claim(db, number);
    if (const auto& kind = claim.inUseAs()) {
        return fmt::format("Number {} Type: {} already in use\n", number, *kind);
    }
    settings.remove(db, number);
    if (db.execute("INSERT INTO pbx.extensions (extension, extension_type) VALUES ($1, 'autoattendant')", number) ==
        0) {
        return notCreated(number);
    }
    db.execute("INSERT INTO pbx.autoattendent (extension) VALUES ($1)", number);
    resetRoutingRow(db, number);
    claim.commit();
    return fmt::format("Auto Attendant => {} created\n", number);
}

std::string del_attd(Sql& db, std::string_view number) {
    // Also a settings row that has lost its number. It goes first, so that the IMS subscriber goes last.
    const auto removeAttendant = [&](Sql& on) {
        settings.remove(on, number);
        return removeNumberOfKind(on, attendants, number);
    };
    NumberTransaction transaction(db, number);
    const bool existed = removeAttendant(db);
    commitNumberDelete(transaction, db, attendants, number, removeAttendant);
    return existed ? fmt::format("Deleted Auto Attendant => {}\n", number)
                   : fmt::format("Auto Attendant => {} not exist \n", number);
}

}  // namespace

std::string autoattendant::create(const Words& words) {
    if (words.size() < 3) {
        return "invalid command use autoattendant create 'number'";
    }
    const Numbers numbers(words[2]);
    if (numbers.isMalformed()) {
        return std::string(badRange) + '\n';
    }
    const Failure failure{.log = "Exception at autoattendant create Error:"};
    return changeEach(numbers, failure, [](Sql& db, const std::string& number) {
        return attempt({.log = "Exception at create_aatd_number Error:", .reply = notCreated(number)},
                       [&] { return create_attd_number(db, number); });
    });
}

std::string autoattendant::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error in delete autoattendant 'number'";
    }
    const Numbers numbers(words[2]);
    if (numbers.isMalformed()) {
        return badRange;
    }
    const Failure failure{.log = "Exception at autoattendant delete Error:"};
    return changeEach(numbers, failure, [](Sql& db, const std::string& number) {
        return attempt(
            {.log = "Exception at del_attd Error:", .reply = "error Auto Attendant " + number + " deleting\n"},
            [&] { return del_attd(db, number); });
    });
}

}  // namespace trelvon
