#include <algorithm>

#include "core/kit.h"
#include "core/switch_console.h"
#include "extension/ims.h"
#include "extension/modules.h"
#include "extension/removal.h"

namespace trelvon {
namespace {

constexpr char usage[] =
    "error-extension command use: extension delete 'extenson-number' 'extension-type'\nor extension delete all\n";

constexpr char invalidType[] =
    "error- invalid type extension use:'phone','ocgroup','fax','ivr','dialplan','agent','spacs','remoteuser','gd',"
    "'cms','ed',\n'emergencyphone','dispatcher','qlv','softfax','siptrunk','conferencenumber','diallib','dropcode',"
    "'cbn','cbnother','enm','groupcall'";

constexpr char verbLog[] = "error in deleteing extension error:";

// {0} is the number and {1} its type. Each reply is one line.
struct Replies {
    Family deleter;
    std::string_view deleted;
    std::string_view notFound;
    std::string_view failed;
    std::string_view failureLog;
};

constexpr Replies allReplies[] = {
    {Family::phone, "{0} {1} deleted", "{0} {1} not exist", "{0} error-failed"},
    {Family::agent, "Sucess: extension {0} type:agent deleted", "Fail: extension {0} type:agent not exist",
     "error-failed"},
    {Family::remoteUser, "Sucess: extension {0} type:remoteuser deleted",
     "Fail: extension {0} type:remoteuser not exist", "error-failed to delete remoteuser"},
    {Family::spacs, "Sucess: extension {0} type:spacs deleted", "Fail: extension {0} type:spacs not exist",
     "error-failed"},
    {Family::directoryCode, "Delete Code {0} Type:{1}", "Fail: Code {0} Type:{1}", "error-failed to delete {1}"},
    {Family::groupCall, "Delete ext: {0} Type:{1}", "Fail: ext {0} Type:{1}", "error-failed to deleteExt {0}[{1}]",
     "Error in deleteExt function error:"},
    {Family::custom, "Extension delete:  {0} Type: {1}", "No Data Exist for Extension: {0} Type: {1}",
     "error-failed to deletecustomExt"},
    {Family::dialLibrary, "Delete Extension {0} Type:{1}", "Fail: Extension {0} Type:{1}",
     "error-failed to delete {1}"},
};

std::string getExtensionSubType(Sql& db, std::string_view number) {
    constexpr KeyedTable phonesWithSubtype{
        "pbx.extensions", "extension",
        "extension_type = 'phone' AND extension_subtype IN ('volte', 'vonr', 'mcxvideo', 'room')"};
    return attempt({.log = fmt::format("Error at getExtensionSubType for ext:{},error:", number)},
                   [&] { return phonesWithSubtype.get(db, number, "extension_subtype").value_or(""); });
}

// One `extension delete` with a type word.
class Deletion {
public:
    Deletion(Sql& db, const Kind& kind, const Words& words) : kind_(kind), words_(words), removal_(db) {}

    std::string run() {
        std::string replies;
        const std::vector<std::string> typed = numbers();
        readProxySubscribersOfAbsent(typed);
        for (const std::string& number : typed) {
            if (leaveTheRest()) {
                break;
            }
            replies += deleteNumber(number);
        }
        if (kind_.deleter == Family::remoteUser) {
            removal_.reloadIfFilesWent();
        } else if (kind_.is(Kind::reloads)) {
            reloadUnlessGateway();
        }
        return replies;
    }

private:
    Sql& db() { return removal_.db(); }

    std::string_view storedType() const {
        return kind_.is(Kind::deletedAsTyped) ? std::string_view(words_[3]) : kind_.storedType();
    }

    // `create` stores a code such as 100-102 whole. If this look-up fails, so do the deletes, which then say so. The
    // delete of the code decides again under its own lock, by its kind.
    bool isStoredWhole(std::string_view operand) {
        return attempt({.log = verbLog}, [&] {
                   const NumberLock lock(db(), operand);
                   return kindOf(db(), operand).value_or("");
               }) == storedType();
    }

    std::vector<std::string> numbers() {
        const Numbers numbers(words_[2]);
        if (kind_.word == "dropcode" || (kind_.is(Kind::code) && numbers.isRange() && isStoredWhole(words_[2]))) {
            return {words_[2]};
        }
        return kind_.deleter == Family::phone ? listWithoutDashes(numbers) : numbers.list();
    }

    // The number that the delete of a number of the range removes.
    std::string removedNumber(const std::string& number) const {
        const std::string_view prefix = words_.orEmpty(4);
        if (kind_.deleter == Family::phone) {
            return std::string(prefix) + number;
        }
        return kind_.deleter == Family::agent ? withFeaturePrefix(prefix, number) : number;
    }

    // A number without a row may still have a proxy subscriber, left by a create whose commit was lost. The proxy is
    // asked once of all the numbers that have no row now, in place of twice for each of them.
    void readProxySubscribersOfAbsent(const std::vector<std::string>& typed) {
        if (!kind_.owns.subscriber || !appConfig::getInstance().getVoipGateway()) {
            return;
        }
        std::vector<std::string> removed;
        std::ranges::transform(typed, std::back_inserter(removed),
                               [&](const std::string& number) { return removedNumber(number); });
        std::vector<std::string> absent;
        try {
            // The numbers are one to a line: a word holds no line feed.
            absent = db().column(
                "SELECT removed FROM unnest(string_to_array($1, chr(10))) AS typed (removed) WHERE NOT EXISTS "
                "(SELECT 1 FROM pbx.extensions WHERE extension = removed)",
                join(removed, "\n"));
        } catch (const std::exception& error) {
            // Each number then asks for itself, and its own delete meets the same failure.
            objlog.error("{}{}", verbLog, error.what());
            return;
        }
        if (!absent.empty()) {
            removal_.readProxySubscribersOf(absent);
        }
    }

    std::string deleteNumber(const std::string& number) {
        const std::string removed = removedNumber(number);
        if (kind_.deleter == Family::phone) {
            return deleteExtension(removed);
        }
        return remove(removed, directoryName(storedType()));
    }

    // The subtype is read under the number's lock, held until the delete's transaction ends.
    std::string deleteExtension(const std::string& number) {
        const NumberLock lock(db(), number);
        const std::string subtype = getExtensionSubType(db(), number);
        if (kind_.is(Kind::subtype)) {
            return remove(number, words_[3], isImsSubtype(subtype) ? subtype : words_[3]);
        }
        if (!subtype.empty()) {
            objlog.debug("getExtensionSubType for ext: {},subtype={}", number, subtype);
        }
        if (kind_.owns.file && !subtype.empty()) {
            return remove(number, subtype, subtype);
        }
        return remove(number, kind_.is(Kind::deletedAsTyped) ? storedType() : kind_.word);
    }

    // A softfax is stored in the case typed, so it is looked for in that case as well as in lower case. The rows
    // deleted, with their type and IMS keys: none when there was no row.
    Rows deleteRows(std::string_view number) {
        const std::string_view asCreated = kind_.is(Kind::createdAsTyped) ? std::string_view(words_[3]) : storedType();
        return db().query(
            "DELETE FROM pbx.extensions WHERE extension = $1 AND extension_type IN ($2, $3)"
            " RETURNING extension_type, imsi",
            number, storedType(), asCreated);
    }

    std::string remove(std::string_view number, std::string_view label, std::string_view subtype = "") {
        const Replies& replies = *std::ranges::find(allReplies, kind_.deleter, &Replies::deleter);
        const auto line = [&](std::string_view reply) {
            return fmt::format(fmt::runtime(reply), number, label) + '\n';
        };
        Failure failure{.log = std::string(replies.failureLog), .reply = line(replies.failed)};
        if (kind_.deleter == Family::phone) {
            failure.verbLog = "";
            failure.verbReply = fmt::format("{} error-failed", number);
        }
        // The rows go in one transaction, with the file and then what lies beyond the main database last before the
        // commit: a failure before the commit leaves the number whole, and a kill at any moment leaves it whole, or
        // with a row that the same command run again removes with all that is left, or gone with its file.
        return attempt(failure, [&] {
            NumberTransaction change(db(), number);
            const Rows deleted = deleteRows(number);
            if (deleted.empty()) {
                // A create whose commit cannot be known, or a delete cut short, can leave a login without a row,
                // which nothing else would remove: the same command run again finishes it.
                const Belongings& owns = kind_.owns;
                const bool whole = !(owns.file || owns.subscriber || owns.mailbox) || kindOf(db(), number) ||
                                   removal_.removeLeftovers(number, owns, subtype, verbLog);
                return line(whole ? replies.notFound : replies.failed);
            }
            Belongings owns = kind_.owns;
            owns.imsSubscriber = std::ranges::any_of(deleted, hasImsKeys);
            removal_.removeRecords(number, owns);
            if (owns.file && !removal_.removeFile(number, verbLog)) {
                return line(replies.failed);
            }
            removal_.removeElsewhere(number, owns, subtype);
            removal_.commit(change, number, deleted.back().text("extension_type"), owns, subtype);
            return line(replies.deleted);
        });
    }

    const Kind& kind_;
    const Words& words_;
    Removal removal_;
};

constexpr char sweepLog[] = "Exception at deleteAllExtensions Error: ";

std::string deleteAllExtensions(Sql& db) {
    Removal removal(db);
    // Only the numbers that `extension update NUMBER playerside` has given a side.
    const SweepOutcome outcome =
        sweepNumbers(removal, {.condition = "side > 0 AND extension_type IN "
                                            "('phone', 'fax', 'dispatcher', 'siptrunk', 'emergencyphone', 'agent')",
                               .fileLog = "Exception at deleteExtensionXml Error: ",
                               .recordsLog = sweepLog});
    // A number that stays whole, for whatever reason, makes the sweep a failure; so do the numbers that a stop left.
    if (!outcome.isWhole()) {
        return "\n";
    }
    if (outcome.removed == 0) {
        return "Extension: Issue at deleting all extension having type "
               "phone,fax,dispatcher,siptrunk,emergencyphone,agent\n";
    }
    return "Extension: All extensions having type phone,fax,dispatcher,siptrunk,emergencyphone,agent deleted\n";
}

}  // namespace

std::string extension::delete_(const Words& words) {
    if (words.size() < 3) {
        objlog.error("{}the command has no word 2", verbLog);
        return usage;
    }
    if (words.size() == 3) {
        return isAll(words[2]) ? change({.log = sweepLog, .reply = "\n"}, deleteAllExtensions) : usage;
    }
    if (Numbers(words[2]).isMalformed()) {
        return badExtensionRange;
    }
    const Kind* kind = kindNamed(words[3]);
    if (!kind) {
        return invalidType;
    }
    return change({.log = verbLog}, [&](Sql& db) { return Deletion(db, *kind, words).run(); });
}

}  // namespace trelvon
