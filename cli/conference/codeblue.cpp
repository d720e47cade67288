#include "conference/modules.h"
#include "core/kit.h"
#include "extension/removal.h"

namespace trelvon {
namespace {

constexpr KeyedTable emergencyCodes{"pbx.extensions", "extension", "extension_type = 'codeblue'"};

std::string updateUsage(std::string_view wavfileValue) {
    return fmt::format(
        "error-code command use: codeblue update 'access-code' wavfile '{}'\n"
        "or codeblue update 'access-code' dialnumber 'number'\n"
        "or codeblue update 'access-code' smstext 'text'\n"
        "or codeblue update 'access-code' smsnumber 'number'\n"
        "or codeblue update 'access-code' url 'enter-url'\n"
        "or codeblue update 'access-code' noofretry 'retry-value'\n"
        "or codeblue update 'access-code' retryinterval 'retry-interval in ms'\n"
        "or codeblue update 'access-code' sendsms 'on/off'\n"
        "or codeblue update 'access-code' repeatvoicemessage 'value/reset'\n"
        "or codeblue update 'access-code' confirmationfilepath 'value/reset'\n"
        "or codeblue update 'access-code' flymode 'on/off'\n"
        "or codeblue update 'access-code' noanssmstry 'value(should be Numeric)'\n"
        "or codeblue update 'access-code' smsconfig 'disable/always/noans'\n"
        "or codeblue update 'access-code' emailid 'value/reset'\n",
        wavfileValue);
}

bool urlValidator(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        objlog.error("Exeption at urlValidator Error: no protocol: {}", text);
        return false;
    }
    const std::string_view scheme = text.substr(0, colon);
    if (!isOneOf(scheme, {"http", "https", "ftp", "file", "mailto"})) {
        objlog.error("Exeption at urlValidator Error: unknown protocol: {}", scheme);
        return false;
    }
    return true;
}

struct SmsMode {
    std::string_view word;
    int stored;
};

constexpr SmsMode smsModes[] = {{"disable", 0}, {"always", 1}, {"noans", 2}};

bool isSmsMode(std::string_view typed) {
    return findWord(smsModes, typed) != nullptr;
}

SqlValue asSmsMode(std::string_view typed) {
    return findWord(smsModes, typed)->stored;
}

std::string shownSmsMode(std::string_view stored) {
    return stored == "0" ? "Disable" : stored == "1" ? "Always" : "Noans";
}

constexpr Option options[] = {
    {"wavfile", "wavfilename", resetsTo("")},
    {"dialnumber", "dialnumber"},
    {"smstext", "smstext"},
    {"smsnumber", "smsnumber"},
    {"url", "url", Check{urlValidator, "invalid url: {value}", Check::onExecution}},
    {"noofretry", "noofretry"},
    {"retryinterval", "retryintervalinms"},
    {"sendsms", "issent", as::onOff,
     Check{isOnOrOff, "error-code command use: codeblue update 'access-code' semdsms 'on/off'"}},
    {"repeatvoicemessage", "retryvoicemessage", as::integer, resetsTo("0"),
     Check{isNumeric, "error-code command use:  codeblue update 'access-code' repeatvoicemessage 'value/reset'"}},
    {"confirmationfilepath", "confirmationwavfile", resetsTo("")},
    {"flymode", "record", as::onOff,
     Check{isOnOrOff, "error-code command use: codeblue update 'access-code' flymode 'on/off'"}},
    {"noanssmstry", "noanssmstry", Check{isNumeric, "error-code command use: noanssmstry should be numeric value"}},
    {"smsconfig", "codebluesentsmsconfig", asSmsMode,
     Check{isSmsMode, "error-code command use: codeblue update 'access-code' smsconfig 'disable/always/noans'"}},
    {"emailid", "configemailid", resetsTo("")},
};

constexpr Cell cells[] = {
    {"%20s %5s\t|", "Access code:", "extension"},
    {"%15s %4s\t|", "Send Sms:", "issent", shown::capitalOnOrOff},
    {"%19s %5s\n", "Description:", "data"},
    {"%20s %5s\t|", "Retry Interval:", "retryintervalinms", shown::number},
    {"%15s %4s\t|", "No. of Retry:", "noofretry", shown::number},
    {"%15s %3s\n", "RepeatVoicemessage:", "retryvoicemessage", shown::number},
    {"%20s %10s\n", "Dial Number:", "dialnumber"},
    {"%20s %10s\n", "Sms Number:", "smsnumber"},
    {"%20s %10s\n", "Wav Filename:", "wavfilename"},
    {"%20s %10s\n", "Confirmation Path:", "confirmationwavfile"},
    {"%20s %10s\n", "Sms Text:", "smstext"},
    {"%20s %10s\n", "Url:", "url"},
    {"%20s %10s\n", "Fly Mode:", "record", shown::capitalOnOrOff},
    {"%20s %10s\n", "Noans Smstry:", "noanssmstry", shown::number},
    {"%20s %10s\n", "Sms Config:", "codebluesentsmsconfig", {.whenNull = "0", .rewrite = shownSmsMode}},
    {"%20s %10s\n", "emailid:", "configemailid"},
};

std::string codeblueGernate(Sql& db, std::string_view code, std::string_view type) {
    NumberClaim claim(db, code);
    if (const auto& kind = claim.inUseAs()) {
        return alreadyInUse(code, *kind);
    }
    db.execute("INSERT INTO pbx.extensions (extension, extension_type, data) VALUES ($1, 'codeblue', $2)", code, type);
    claim.commit();
    return fmt::format("codeblue [{}] access-code-> {} define", type, code);
}

// The first line holds three entries, and each later one four.
std::string codeList(Sql& db) {
    std::string text;
    for (int serial = 0; const std::string& code : emergencyCodes.keys(db)) {
        ++serial;
        text += aligned(serial % 4 == 0 ? "\n%5d-%7s\t" : "%5d-%7s\t", serial, code);
    }
    return text;
}

std::string codeblueread(Sql& db, std::string_view code) {
    const std::string text = isAll(code) ? codeList(db) : report(cells, emergencyCodes.rows(db, code));
    return text.empty() ? "codeblue list is empty" : text;
}

std::string codeblueUpdate(Sql& db, const Option& option, const Words& words) {
    const std::string& code = words[2];
    const std::string value = option.word == "smstext" ? words.restWithBlank(4) : words[4];
    if (!emergencyCodes.has(db, code)) {
        return fmt::format("Number: {}does not exists as Type: codeblue", code);
    }
    if (const auto refusal = option.refusalOnExecution(db, value)) {
        return *refusal;
    }
    if (!option.store(db, emergencyCodes, code, value)) {
        return "error at codeblue update\n";
    }
    return fmt::format("codeblue: {} updated: {} --> {} successfully\n", code, words[3], value);
}

std::string codebluedelete(Sql& db, std::string_view code, std::string_view type) {
    if (!deleteNumberOfKind(db, emergencyCodes, code)) {
        return fmt::format("-Err codeblue access-code: {} type: {} removing", code, type);
    }
    return fmt::format("codeblue access-code: {} type: {} removed", code, type);
}

}  // namespace

std::string codeblue::create(const Words& words) {
    if (words.size() < 4) {
        return "error-codeblue command use: codeblue create 'access-code' 'code-type'";
    }
    const Failure failure{.log = "Exception at codeGernate Error:",
                          .reply = fmt::format("-Err creating code:{} for type:{}", words[2], words[3])};
    return change(failure, [&](Sql& db) { return codeblueGernate(db, words[2], words[3]); });
}

std::string codeblue::read(const Words& words) {
    if (words.size() < 3) {
        return "error-codeblue command use: codeblue read  'all/code-type'";
    }
    return show({.log = "Exception at codeblueread Error:", .reply = "-Err reading codeblue: " + words[2]},
                [&](Sql& db) { return codeblueread(db, words[2]); });
}

std::string codeblue::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage("file-path/reset");
    }
    const Option* option = findWord(options, words[3]);
    if (!option) {
        return updateUsage("file-path");
    }
    if (const auto refusal = option->refusalBeforeQueueing(words[4])) {
        return *refusal;
    }
    return change({.log = "Exception at codeblueUpdate Error:  ", .reply = "\n"},
                  [&](Sql& db) { return codeblueUpdate(db, *option, words); });
}

std::string codeblue::delete_(const Words& words) {
    if (words.size() < 4) {
        return "error-code command use: codeblue delete 'access-code' 'code-type'";
    }
    return change({.log = "Exception at codebluedelete Error:", .reply = "-Err deleting codeblue type:" + words[3]},
                  [&](Sql& db) { return codebluedelete(db, words[2], words[3]); });
}

}  // namespace trelvon
