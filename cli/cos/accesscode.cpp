#include "core/kit.h"
#include "cos/modules.h"
#include "extension/removal.h"

namespace trelvon {
namespace {

constexpr KeyedTable accessCodes{"pbx.extensions", "extension", "extension_type IN ('tac', 'gtac', 'ptac', 'ctac')"};
constexpr KeyedTable gatewayCodes{"pbx.extensions", "extension", "extension_type = 'tac'"};

struct Kind {
    std::string_view word;
    std::string_view type;
    std::string_view description;
    std::string_view listedAs;
    std::string_view created;
    std::string_view notCreated;
};

constexpr Kind kinds[] = {
    {"", "tac", "Normal Trunk Access Code", "NormalCall", " Normal Call", " Normal Call"},
    {"authorizecall", "gtac", "Authorize Trunk Access Code", "AuthorizeCall", " Authorizecall", " Authorizecall"},
    {"patchmecall", "ptac", "Patchme Trunk Access Code", "PatchmeCall", " Patchme call", " Patchmecall"},
    {"callback", "ctac", "CallBack Trunk Access Code", "CallBack Call", " CallBack Call", "CallBack Call"},
};

// The kind that is named by a gateway's code instead of a word.
constexpr const Kind* normal = &kinds[0];

const Kind* kindStoredAs(std::string_view type) {
    for (const Kind& kind : kinds) {
        if (equalsIgnoreCase(kind.type, type)) {
            return &kind;
        }
    }
    return nullptr;
}

std::string noSuchCode(std::string_view number) {
    return fmt::format("Trunk accesscode {} does not exists", number);
}

std::string axescodeCreate(Sql& db, std::string_view number, std::string_view kindOrGateway) {
    NumberClaim claim(db, number);
    if (const auto& type = claim.inUseAs()) {
        const Kind* holder = kindStoredAs(*type);
        return alreadyInUse(number, holder ? holder->description : *type) + '\n';
    }
    const Kind* named = findWord(kinds, kindOrGateway);
    const Kind* kind = named ? named : normal;
    if (kind == normal && !tables::gateways.has(db, kindOrGateway)) {
        return fmt::format("Trunk accesscode {} ->invalid gateway code\n", number);
    }
    if (db.execute("INSERT INTO pbx.extensions (extension, extension_type, data) VALUES ($1, $2, $3)", number,
                   kind->type, kind == normal ? kindOrGateway : "") == 0) {
        return fmt::format("Trunk accesscode -> {}{} created Error.", number, kind->notCreated);
    }
    resetRoutingRow(db, number);
    claim.commit();
    return fmt::format("Trunk accesscode -> {}{} created", number, kind->created);
}

std::string axescodeRead(Sql& db, std::string_view number) {
    constexpr char format[] = "%10s| %15s| %10s| %10s";
    const auto all = SqlText::compose(
        "SELECT did_number, extension, extension_type, data"
        " FROM pbx.extensions JOIN pbx.didmapping ON extension = ext_number WHERE {}",
        {accessCodes.condition});
    std::string text = aligned(format, "Number", "AccessCode Type", "Gw Code", "DiD");
    for (const Row& row :
         isAll(number) ? db.query(all) : db.query(SqlText::compose("{} AND extension = $1", {all}), number)) {
        const Kind* kind = kindStoredAs(row.text("extension_type"));
        text += '\n' + aligned(format, row.text("extension"), kind ? kind->listedAs : "PatchmeCall",
                               kind == normal ? row.text("data") : "", row.text("did_number"));
    }
    return text;
}

std::string axescodeUpdate(Sql& db, std::string_view number, std::string_view gateway) {
    if (!gatewayCodes.has(db, number)) {
        return noSuchCode(number);
    }
    if (!tables::gateways.has(db, gateway)) {
        return fmt::format("Trunk accesscode {} does not exists as accesscode", gateway);
    }
    if (!gatewayCodes.set(db, number, "data", gateway)) {
        return fmt::format("Trunk accesscode {} not updated", number);
    }
    return fmt::format("Trunk accesscode {} updated as: {}", number, gateway);
}

std::string axescodedid(Sql& db, std::string_view number, std::string_view did) {
    const NumberLock lock(db, number);
    if (!accessCodes.has(db, number)) {
        return noSuchCode(number);
    }
    return giveDidUnlessHeld(
        db, did,
        [&] {
            if (!tables::routingRows.set(db, number, "did_number", emptyOnReset(did))) {
                return fmt::format("Trunk accesscode {} did updated Error", number);
            }
            return fmt::format("Trunk accesscode {} did updated as: {}", number, did);
        },
        number);
}

std::string axescodeDelete(Sql& db, std::string_view number) {
    const bool deleted = deleteNumberOfKind(db, accessCodes, number);
    return fmt::format("Trunk accesscode: {} {}", number, deleted ? "deleted" : "does not exists");
}

}  // namespace

std::string accesscode::create(const Words& words) {
    if (words.size() < 4) {
        return "error-accesscode command use: accesscode create 'number' 'gwcode/authorizecall/patchmecall/callback'";
    }
    return change({.log = "Exception at Trunk accesscode Error:"},
                  [&](Sql& db) { return axescodeCreate(db, words[2], words[3]); });
}

std::string accesscode::read(const Words& words) {
    if (words.size() < 3) {
        return "error-accesscode comand use: accesscode read 'number/all'";
    }
    return show({.log = "Exception at accesscode read Error:"}, [&](Sql& db) { return axescodeRead(db, words[2]); });
}

std::string accesscode::update(const Words& words) {
    if (words.size() < 5) {
        return "error-accesscode command use: accesscode update 'number' gwcode/did 'gateway-code/(did-number/reset)'";
    }
    if (words.is(3, "did")) {
        if (!isDidWord(words[4])) {
            return didRefusal;
        }
        const Failure failure{.log = "Exception at trunk accesscode did Error:",
                              .reply = "-Err update trunk accesscode did:" + words[2]};
        return change(failure, [&](Sql& db) { return axescodedid(db, words[2], words[4]); });
    }
    return change({.log = "Exception at trunk accesscode Error:", .reply = "-Err update trunk accesscode:" + words[4]},
                  [&](Sql& db) { return words.is(3, "gwcode") ? axescodeUpdate(db, words[2], words[4]) : ""; });
}

std::string accesscode::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-accesscode command use: accesscode delete 'number'";
    }
    return change(
        {.log = "Exception at Trunk accesscode Error:", .reply = "-Err deleting Trunk accesscode:" + words[2]},
        [&](Sql& db) { return axescodeDelete(db, words[2]); });
}

}  // namespace trelvon
