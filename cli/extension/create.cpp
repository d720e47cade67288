#include "core/kit.h"
#include "core/switch_console.h"
#include "extension/creation.h"
#include "extension/modules.h"

namespace trelvon {
namespace {

constexpr char usage[] =
    "error-extension command use: extension create 'extenson-number' 'extension-type'\n"
    "or extension create 'extenson-number' agent 'acd1/acd2'"
    "or extension create 'extenson-number'  volte/vonr/mcxvideo/room "
    "or extension create 'extenson-number'  volte/vonr/mcxvideo ";

constexpr char invalidType[] =
    "error- invalid type extension use:'phone','ocgroup','fax','ivr','dialplan','agent','spacs','remoteuser','gd','ed',"
    "'cms',\n'softfax', 'emergencyphone','dispatcher','qlv','siptrunk','conferencenumber',diallib,dropcode,cbn,"
    "cbnother,enm";

// The replies for a number that is only a row and a routing row: {0} is the number, {1} the type, {2} word 4.
struct Replies {
    std::string_view created;
    std::string_view notInserted;
    std::string_view failed;
};

constexpr Replies directoryCodeReplies{
    "Create Code {0} Type:{1} Contact {2}\n",
    "Fail: Code {0} Type:{1} Contact {2}\n",
    "error-failed to create {1} code\n",
};
constexpr Replies groupCallReplies{
    "sucessfully create extension globalcall {0}\n",
    "Failed to  create extension globalcall {0}\n",
    "error-failed to create extension:{0}\n",
};
constexpr Replies dialLibraryReplies{
    "Create extension {0} Extension_type: {1}code: {2}\n",
    "Fail: Create extension {0} Extension_type: {1}code: {2}\n",
    "error-failed to create extension {0} Extension_type: {1}code: {2}\n",
};
constexpr Replies dropCodeReplies{
    "Create extension {0} Extension_type: {1}gwcode: {2}\n",
    "Fail: Create extension {0} Extension_type: {1}gwcode: {2}\n",
    "error-failed to create extension {0} Extension_type: {1}gwcode: {2}\n",
};
constexpr Replies spacsReplies{
    "Sucess: extension {0} type:spacs created\n",
    "Fail: extension {0} type:spacs created\n",
    "error-failed",
};
constexpr Replies customReplies{
    "extension created {0} Type:{1}\n",
    "Fail: extension create {0} Type:{1}\n",
    "error-failed to createcustomExt\n",
};

std::int64_t insertPlainNumber(Creation& creation, std::string_view number) {
    if (creation.kind.usage.empty()) {
        return creation.db.execute("INSERT INTO pbx.extensions (extension, extension_type) VALUES ($1, $2)", number,
                                   creation.typeWord());
    }
    return creation.db.execute("INSERT INTO pbx.extensions (extension, extension_type, data) VALUES ($1, $2, $3)",
                               number, creation.typeWord(), creation.words[4]);
}

std::string createPlainNumber(Creation& creation, std::string_view number, const Replies& replies) {
    const auto filledIn = [&](std::string_view reply) {
        return fmt::format(fmt::runtime(reply), number, directoryName(creation.typeWord()), creation.words.orEmpty(4));
    };
    return attemptSql({.reply = filledIn(replies.failed)}, [&] {
        NumberClaim claim(creation.db, number);
        if (const auto& storedType = claim.inUseAs()) {
            return alreadyDefined(number, *storedType);
        }
        if (insertPlainNumber(creation, number) == 0) {
            return filledIn(replies.notInserted);
        }
        resetRoutingRow(creation.db, number);
        claim.commit();
        return filledIn(replies.created);
    });
}

std::string createNumber(Creation& creation, const std::string& number) {
    switch (creation.kind.creator) {
        case Family::phone:
            return createExtension(creation, number);
        case Family::agent:
            return createAgentExtension(creation, number);
        case Family::remoteUser:
            return createRemoteUser(creation, number);
        case Family::spacs:
            return createPlainNumber(creation, number, spacsReplies);
        case Family::directoryCode:
            return createPlainNumber(creation, number, directoryCodeReplies);
        case Family::groupCall:
            return createPlainNumber(creation, number, groupCallReplies);
        case Family::dialLibrary:
            return createPlainNumber(creation, number, dialLibraryReplies);
        case Family::dropCode:
            return createPlainNumber(creation, number, dropCodeReplies);
        case Family::custom:
            break;
    }
    return createPlainNumber(creation, number, customReplies);
}

std::vector<std::string> numbersToCreate(const Kind& kind, const std::string& operand, const Numbers& numbers) {
    if (kind.is(Kind::code)) {
        return {operand};
    }
    const bool dropsDashes =
        (kind.creator == Family::phone && kind.word != "dialplan") || kind.creator == Family::groupCall;
    return dropsDashes ? listWithoutDashes(numbers) : numbers.list();
}

bool hasItsOperand(const Kind& kind, const Words& words) {
    return kind.creator == Family::agent ? words.isOneOf(4, {"acd1", "acd2"}) : kind.usage.empty() || words.size() > 4;
}

}  // namespace

std::string extension::create(const Words& words) {
    if (words.size() < 4 || words[2].empty()) {
        return usage;
    }
    const Numbers numbers(words[2], {.largeBounds = true});
    if (numbers.isMalformed()) {
        return badExtensionRange;
    }
    const Kind* kind = kindNamed(words[3]);
    if (!kind) {
        return invalidType;
    }
    if (!hasItsOperand(*kind, words)) {
        return std::string(kind->usage);
    }
    if (numbers.isTooWide() && !kind->is(Kind::code)) {
        return std::string(rangeTooWideReply);
    }
    return change({}, [&](Sql& db) {
        Creation creation(db, *kind, words);
        std::string replies;
        for (const std::string& number : numbersToCreate(*kind, words[2], numbers)) {
            if (leaveTheRest()) {
                break;
            }
            replies += createNumber(creation, number);
        }
        if (kind->is(Kind::reloads)) {
            reloadUnlessGateway();
        }
        return replies;
    });
}

}  // namespace trelvon
