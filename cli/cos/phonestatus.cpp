#include "core/kit.h"
#include "cos/modules.h"
#include "extension/removal.h"

namespace trelvon {
namespace {

constexpr KeyedTable statusCodes{"pbx.extensions", "extension", "extension_type = 'phonestatus'"};

constexpr Option options[] = {
    {"status", "name"},
    {"filename", "confirmationwavfile"},
};

constexpr Cell cells[] = {
    {"\t%7s-%15s\n", "status", "name"},
    {"\t%7s-%15s", "filename", "confirmationwavfile"},
};

std::string createPhoneStatus(Sql& db, std::string_view number, std::string_view status) {
    NumberClaim claim(db, number);
    if (const auto& kind = claim.inUseAs()) {
        return fmt::format("error - createing PhoneStatus :{} already exist with type:{}", number, *kind);
    }
    if (db.execute("INSERT INTO pbx.extensions (extension, extension_type, name, confirmationwavfile)"
                   " VALUES ($1, 'phonestatus', $2, '')",
                   number, status) == 0) {
        objlog.error("insertion in to extension failer of phonestatus:{}", number);
        return "";
    }
    claim.commit();
    return fmt::format("phonestatus {}-> created sucessfully", number);
}

std::string phoneStatusread(Sql& db, std::string_view number) {
    if (!isAll(number)) {
        return aligned("phonestatus details:%5s\n", number) + report(cells, statusCodes.rows(db, number));
    }
    const Rows rows = db.query("SELECT extension, name FROM pbx.extensions WHERE extension_type = 'phonestatus'");
    return "phonetstatus :\n" + listing({.entry = "%5d-%7s\t status-%18s\n", .perLine = 5}, rows);
}

std::string updatePhoneStatus(Sql& db, std::string_view number, std::string_view word, std::string_view value) {
    const Option* option = findWord(options, word, Case::exact);
    if (!option) {
        return fmt::format("\nError updating phonestatus {} {} with {}", number, word, value);
    }
    if (!option->store(db, statusCodes, number, value)) {
        return fmt::format("\nError updating updatephonestatus {} with {}", word, value);
    }
    return fmt::format("\nsucessfully update phonestatus {} {} {}", number, word, value);
}

std::string phoneStatusdelete(Sql& db, std::string_view number) {
    const bool deleted = deleteNumberOfKind(db, statusCodes, number);
    return fmt::format("\n {} phonestatus {}", deleted ? "sucessfully delete" : "Error deleting", number);
}

}  // namespace

std::string phoneStatus::create(const Words& words) {
    if (words.size() < 4) {
        return "error-phonestatus command use: phonestatus create 'num','status'\n";
    }
    const Failure failure{.log = fmt::format("Exception in creating phoneStatus:{},error:", words[2]),
                          .verbLog = "Exception at phonestatus create Error:",
                          .verbReply = "-Err"};
    return change(failure, [&](Sql& db) { return createPhoneStatus(db, words[2], words.restAsTyped(3)); });
}

std::string phoneStatus::read(const Words& words) {
    if (words.size() < 3) {
        return "error-phoneStatus command use: phoneStatus read  'all/num' 'status'";
    }
    const Failure failure{.log = "Exception at phonestatusread Error:",
                          .reply = "-Err reading PhoneStatus: " + words[2],
                          .verbLog = "Exception at read Error:",
                          .verbReply = "-Err"};
    return show(failure, [&](Sql& db) { return phoneStatusread(db, words[2]); });
}

std::string phoneStatus::update(const Words& words) {
    if (words.size() < 5) {
        return "error-phonestatus update command use: \n phonestatus update 'num' status 'value'"
               "\n phonestatus update 'num' filename 'value'\n";
    }
    const Failure failure{.log = fmt::format("Exception in updating phoneStatus:{},error:", words[2]),
                          .verbLog = "Exception at phonestatus at update Error: ",
                          .verbReply = " error failed"};
    return change(failure, [&](Sql& db) { return updatePhoneStatus(db, words[2], words[3], words.restAsTyped(4)); });
}

std::string phoneStatus::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-phoneStatus command use: phoneStatus delete 'num' ";
    }
    const Failure failure{.log = fmt::format("Exception in deleting phoneStatus:{},error:", words[2]),
                          .verbLog = "Exception at delete Error:",
                          .verbReply = "-Err"};
    return change(failure, [&](Sql& db) { return phoneStatusdelete(db, words[2]); });
}

}  // namespace trelvon
