#include "core/kit.h"
#include "cos/code_list.h"
#include "cos/modules.h"
#include "extension/removal.h"

namespace trelvon {
namespace {

constexpr KeyedTable codeTypes{"pbx.codemaster", "shortcode"};

// The types whose codes may ask for a password.
struct FeatureType {
    std::string_view word;
};

constexpr FeatureType featureTypes[] = {{"ic"},  {"local"}, {"std"}, {"isd"}, {"cfa"},   {"caf"},   {"cfna"},
                                        {"cfb"}, {"dnd"},   {"pwc"}, {"fm"},  {"vmacs"}, {"vmwacs"}};

constexpr char promptForm[] =
    "code update 'code-number' ic/local/std/isd/cfa/caf/cfna/cfb/dnd/pwc/fm/vmacs/vmwacs denypasswordprompt 'on/off'";

// Under the number's lock.
bool isOfType(Sql& db, std::string_view number, std::string_view type) {
    return kindOf(db, number) == type;
}

std::string wrongType(std::string_view number, std::string_view type) {
    return fmt::format("Failed code:{} invalid type:{} could not allow to process", number, type);
}

std::string codeGernate(Sql& db, std::string_view number, std::string_view type) {
    if (!codeTypes.has(db, type)) {
        return fmt::format("error - invalid codetype: {}", type);
    }
    return createServiceNumber(db, number, type).value_or(fmt::format("code {}-> {} define", type, number));
}

std::string featureCodeList(Sql& db, std::string_view type) {
    constexpr char format[] = "%10s | %11s | %10s\n";
    const Rows rows = db.query(
        "SELECT extension_type, extension, CASE WHEN denypwdprompt THEN 'on' ELSE 'off' END"
        " FROM pbx.extensions WHERE extension_type = $1",
        type);
    return aligned(format, "codetype", "code number", "denypasswordprompt") +
           "  -------- - ----------- - -----------------\n" + alignedRows(format, rows);
}

std::string coderead(Sql& db, std::string_view selector) {
    constexpr char rule[] = "  -------- - -----------\n";
    if (findWord(featureTypes, selector)) {
        return featureCodeList(db, selector);
    }
    if (isAll(selector)) {
        return codeList("codetype", "description", rule,
                        db.query("SELECT shortcode, description FROM pbx.codemaster ORDER BY description"));
    }
    const Rows rows =
        equalsIgnoreCase(selector, "list")
            ? db.query("SELECT extension_type, extension FROM pbx.extensions WHERE data = 'pbxservice'")
            : db.query("SELECT extension_type, extension FROM pbx.extensions WHERE extension_type = $1", selector);
    return codeList("codetype", "code number", rule, rows);
}

std::string updateCodeDID(Sql& db, std::string_view number, std::string_view typedType, std::string_view did) {
    try {
        const NumberLock lock(db, number);
        return isOfType(db, number, "vmacs") ? giveDidAndAnswer(db, number, did, number) : wrongType(number, typedType);
    } catch (const SqlError&) {
        return fmt::format("failed : create {} did {}", number, did);
    }
}

std::string updateCodedenypasswordprmpt(Sql& db, std::string_view number, std::string_view type,
                                        std::string_view value) {
    try {
        const NumberLock lock(db, number);
        if (!isOfType(db, number, type) || !findWord(featureTypes, type, Case::exact)) {
            return wrongType(number, type);
        }
        const bool changed = tables::extensions.set(db, number, "denypwdprompt", isOn(value));
        return fmt::format("\n{} update extension:{} denypasswordprompt:{}", changed ? "Sucefully" : "Failed to",
                           number, value);
    } catch (const SqlError&) {
        std::string failed = fmt::format("-Err in updating denypasswordprompt for ext:{} value:{}", number, value);
        objlog.error("{}", failed);
        return failed;
    }
}

std::string codedelete(Sql& db, std::string_view number, std::string_view type) {
    const std::string refused = fmt::format("-Err Type:{} code:{} removing", type, number);
    if (!codeTypes.has(db, type)) {
        return refused;
    }
    const auto removeCode = [&](Sql& on) {
        return isOfType(on, number, type) && removeNumberOfKind(on, tables::extensions, number);
    };
    NumberTransaction removal(db, number);
    if (!removeCode(db)) {
        return refused;
    }
    commitNumberDelete(removal, db, tables::extensions, number, removeCode);
    return fmt::format("Type:{} code:{} removed", type, number);
}

Failure failureOf(std::string_view verb, std::string log, std::string reply) {
    return {.log = std::move(log),
            .reply = std::move(reply),
            .verbLog = fmt::format("Exception at {} Error:", verb),
            .verbReply = "-Err"};
}

}  // namespace

std::string code::create(const Words& words) {
    if (words.size() < 4) {
        return "error-code command use: code create 'code-number' 'code-type'";
    }
    const Failure failure = failureOf("create", "Exception at codeGernate Error:",
                                      fmt::format("-Err creating code:{} for type:{}", words[2], words[3]));
    return change(failure, [&](Sql& db) { return codeGernate(db, words[2], words[3]); });
}

std::string code::read(const Words& words) {
    if (words.size() < 3) {
        return "error-code command use: code read  'all/code-type'";
    }
    return show(failureOf("read", "Exception at coderead Error:", "-Err reading code: " + words[2]),
                [&](Sql& db) { return coderead(db, words[2]); });
}

std::string code::update(const Words& words) {
    const Failure failure{.log = "Exception at code update Error:", .reply = "-Err"};
    if (words.is(4, "denypasswordprompt")) {
        if (!isOnOrOff(words.orEmpty(5))) {
            return fmt::format("invalid command use: {}", promptForm);
        }
        return change(failure, [&](Sql& db) { return updateCodedenypasswordprmpt(db, words[2], words[3], words[5]); });
    }
    if (words.size() < 5 || !words.is(3, "vmacs")) {
        return fmt::format("invalid command use: code update 'code-number' vmacs 'did-number'\n {}", promptForm);
    }
    if (!isDidWord(words[4])) {
        return didRefusal;
    }
    return change(failure, [&](Sql& db) { return updateCodeDID(db, words[2], words[3], words[4]); });
}

std::string code::delete_(const Words& words) {
    if (words.size() < 4) {
        return "error-code command use: code delete 'code-number' 'code-type'";
    }
    return change(failureOf("delete", "Exception at codedelete Error:", "-Err deleting code type:" + words[3]),
                  [&](Sql& db) { return codedelete(db, words[2], words[3]); });
}

}  // namespace trelvon
