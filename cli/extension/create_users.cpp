#include "core/cipher.h"
#include "core/directory_files.h"
#include "core/kit.h"
#include "core/lost_commits.h"
#include "core/switch_console.h"
#include "extension/creation.h"
#include "extension/proxy.h"
#include "extension/removal.h"
#include "extension/services.h"
#include "extension/stored_file.h"

namespace trelvon {
namespace {

std::string noSipDomain() {
    objlog.error("{}", noSipDomainReply);
    return std::string(noSipDomainReply);
}

// Stores a new number whole or not at all: its file first, then its rows of the main database in the claim's
// transaction, with the rows of other databases and the proxy's subscriber beside them, and the commit last. A kill at
// any moment so leaves either a whole number or none of its rows, and the same command run again makes it whole, as it
// writes the file again and resets what the number has elsewhere. A file without a row would be a login that no command
// deletes, so the file goes again when the number does not come, and so does what `takeBackElsewhere` names: no
// rollback takes back the rows of other databases or the proxy's subscriber. Once the lock may be gone with a lost
// connection or a failed commit, the server is asked under it whether a lost commit landed: if so, all stays; if not,
// what another command made meanwhile keeps all that its kind holds. When that cannot be known, all stays as a kill
// before the commit leaves it, for the same command to finish. False when `storeRows` inserted no row.
bool storeUser(
    Sql& db, std::string_view number, NumberClaim& claim, const std::optional<xmlFile>& file,
    const std::function<bool()>& storeRows,
    const std::function<void(const Belongings& kept)>& takeBackElsewhere = [](const Belongings&) {}) {
    const TakeBack takeBack = [&](const StoredNumber& now) {
        const Belongings kept = heldBy(now);
        attempt({.log = "Exception at takeBack Error: "}, [&] {
            takeBackElsewhere(kept);
            return "";
        });
        if (file && !kept.file) {
            removeDirectoryFile(file->extNum);
        }
    };
    if (file) {
        file->createExtXml();
    }
    bool inserted = false;
    try {
        inserted = storeRows();
    } catch (const std::exception&) {
        takeBackNewNumber(db, number, takeBack);
        throw;
    }
    if (!inserted) {
        takeBackNewNumber(db, number, takeBack);
        return false;
    }
    commitNewNumber(claim, db, number, takeBack);
    return true;
}

// A failure is only logged: the reply says that the number is taken, which it is.
void replaceLostFile(std::string_view number, const std::function<void()>& write) {
    attempt({.log = fmt::format("The lost directory file of {} cannot be written: ", number)}, [&] {
        if (!hasDirectoryFile(number)) {
            write();
        }
        return "";
    });
}

// The subscriber that a new number gets, if any. It is made before the first change, as it may refuse the number.
class NewSubscriber {
public:
    NewSubscriber(Creation& creation, std::string_view number) : number_(number) {
        if (!creation.kind.owns.subscriber || !creation.config.getVoipGateway()) {
            return;
        }
        const std::string password = creation.sipPassword();
        password_ = password.empty() ? creation.config.getDefaultpin() : password;
        requireFitForKamctl(number, *password_);
    }

    void add() {
        if (password_) {
            objlog.debug("VoipGateway: true");
            mayBeAdded_ = true;
            addSubscriberOfNewNumber(number_, *password_);
        }
    }

    // For a number that is not made after all. An `add` that is not known done may have landed all the same.
    void takeBack() const {
        if (mayBeAdded_) {
            deleteKamailioExt(number_);
        }
    }

private:
    std::string number_;
    std::optional<std::string> password_;
    bool mayBeAdded_ = false;
};

// The phone family

std::string phoneInUse(Creation& creation, const std::string& number, std::string_view storedType) {
    if (equalsIgnoreCase(storedType, "phone") && creation.kind.word != "dialplan") {
        replaceLostFile(number, [&] {
            for (const Row& row : tables::extensions.rows(creation.db, number)) {
                writeFileFromRow(row, creation.domain());
            }
        });
    }
    return fmt::format("Number: {} type: {} already in use\n", number, storedType);
}

std::optional<xmlFile> phoneFile(Creation& creation, const std::string& number, const std::string& password) {
    if (!creation.kind.owns.file) {
        return std::nullopt;
    }
    return xmlFile{.extNum = number,
                   .extPwd = sipEncryptPassword(number, password, creation.domain()),
                   .userContext = creation.kind.word == "siptrunk" ? "siptrunk" : "default"};
}

// The type and subtype of a new phone's row.
StoredNumber phoneRow(Creation& creation) {
    const Kind& kind = creation.kind;
    return {.type = std::string(kind.is(Kind::createdAsTyped) ? creation.typeWord() : kind.storedType()),
            .subtype = std::string(kind.is(Kind::subtype) ? kind.word : "")};
}

std::int64_t insertPhone(Creation& creation, const std::string& number, const std::string& password,
                         const std::optional<xmlFile>& file) {
    const StoredNumber row = phoneRow(creation);
    return creation.db.execute(
        "INSERT INTO pbx.extensions (extension, password, sip_password, vm_password, extension_type,"
        " extension_subtype, callcontext, extension_ip, extension_port)"
        " VALUES ($1, pbx.fn_converttexttomd5($2), $3, $4, $5, $6, $7, '', '')",
        number, number + creation.config.getDefaultpin(), encryptContains(password), number, *row.type, row.subtype,
        file ? file->userContext : "");
}

void resetMailbox(Creation& creation, std::string_view number) {
    removeMailbox(creation.apps, number);
    creation.apps.execute("INSERT INTO voicemail_prefs (username, domain, password) VALUES ($1, $2, $3)", number,
                          creation.mailboxDomain(), number);
}

std::string makePhone(Creation& creation, const std::string& number) {
    NumberClaim claim(creation.db, number);
    if (const auto& storedType = claim.inUseAs()) {
        return phoneInUse(creation, number, *storedType);
    }
    NewSubscriber subscriber(creation, number);
    const std::string password = creation.sipPassword();
    const std::optional<xmlFile> file = phoneFile(creation, number, password);
    bool hasMailbox = false;
    const auto takeBackElsewhere = [&](const Belongings& kept) {
        if (!kept.subscriber) {
            subscriber.takeBack();
        }
        // A mailbox whose statement never reached the apps database has nothing there to take back.
        if (hasMailbox && !kept.mailbox && creation.apps.wasReached()) {
            // What lost the main database's connection, such as its server's restart, may have broken this one too.
            Sql apps = creation.config.gettavroAppsConnection();
            removeMailbox(apps, number);
        }
    };
    const bool stored = storeUser(
        creation.db, number, claim, file,
        [&] {
            if (insertPhone(creation, number, password, file) == 0) {
                return false;
            }
            subscriber.add();
            resetServices(creation.db, number);
            resetRoutingRow(creation.db, number);
            // Its INSERT may land even where its answer is lost, so the take-back removes it from here on.
            hasMailbox = true;
            resetMailbox(creation, number);
            if (const auto& defaults = creation.defaults()) {
                updateDefaultconfigExt(creation.db, number, *defaults);
            }
            return true;
        },
        takeBackElsewhere);
    if (!stored) {
        throw SqlError("no row was inserted for " + number);
    }
    return fmt::format("{} {} created\n", number, creation.typeWord());
}

// Agents

// When another command takes the chosen queue first, the row lock makes the server go on to the next free one.
bool bindFreeQueue(Sql& db, std::string_view number) {
    return db.execute(
               "UPDATE pbx.m_agentqueue SET agent = $1 WHERE id ="
               " (SELECT id FROM pbx.m_agentqueue WHERE coalesce(agent, '') = '' ORDER BY id LIMIT 1 FOR UPDATE)",
               number) > 0;
}

std::string makeAgent(Creation& creation, const std::string& number) {
    Sql& db = creation.db;
    NumberClaim claim(db, number);
    if (const auto& storedType = claim.inUseAs()) {
        return alreadyDefined(number, *storedType);
    }
    NewSubscriber subscriber(creation, number);
    const std::string accessPassword = number + creation.config.getDefaultpin();
    const std::string password = creation.sipPassword();
    const std::string enciphered = encryptContains(password);

    releaseAgentQueue(db, number);
    if (creation.words.is(4, "acd1") && !bindFreeQueue(db, number)) {
        claim.commit();
        return fmt::format("No Agent Queue Available for {}\n", number);
    }
    const xmlFile file{
        .extNum = number, .extPwd = sipEncryptPassword(number, password, creation.domain()), .vmPwd = number};
    const bool stored = storeUser(
        db, number, claim, file,
        [&] {
            const bool inserted =
                db.execute(
                    "INSERT INTO pbx.extensions (extension, extension_type, password, sip_password, vm_password, callcontext)"
                    " VALUES ($1, 'agent', pbx.fn_converttexttomd5($2), $3, $4, 'default')",
                    number, accessPassword, enciphered, number) > 0;
            if (inserted) {
                resetRoutingRow(db, number);
                subscriber.add();
            }
            return inserted;
        },
        [&](const Belongings& kept) {
            if (!kept.subscriber) {
                subscriber.takeBack();
            }
        });
    return fmt::format("{}: extension {} type:agent created\n", stored ? "Sucess" : "Fail", number);
}

// Remote users

// The units log in with the password, "*" and their number, and know nothing of the defaults file.
xmlFile qlvFile(Creation& creation, const std::string& number) {
    const std::string password = trim(creation.config.getSipPassword().value_or(""));
    return {.extNum = number, .extPwd = sipEncryptPassword(number, password + '*' + number, creation.domain())};
}

std::string remoteUserInUse(Creation& creation, const std::string& number, std::string_view storedType) {
    if (equalsIgnoreCase(storedType, "remoteuser") &&
        equalsIgnoreCase(tables::extensions.get(creation.db, number, "remoteusertype").value_or(""), "qlv")) {
        replaceLostFile(number, [&] { qlvFile(creation, number).createExtXml(); });
    }
    return alreadyDefined(number, storedType);
}

std::string makeRemoteUser(Creation& creation, const std::string& number, std::string_view dialString) {
    Sql& db = creation.db;
    const Words& words = creation.words;
    NumberClaim claim(db, number);
    if (const auto& storedType = claim.inUseAs()) {
        return remoteUserInUse(creation, number, *storedType);
    }
    const bool isQlv = words.is(5, "qlv");
    const std::string accessPassword = number + creation.config.getDefaultpin();
    const std::string enciphered = encryptContains(creation.config.getSipPassword().value_or(""));
    const SqlText insert = SqlText::compose(
        "INSERT INTO pbx.extensions (extension, extension_type, data, remoteuserip, password, sip_password,"
        " vm_password, remoteusertype) VALUES ($1, 'remoteuser', $2, $3, pbx.fn_converttexttomd5($4), $5, $6, {})",
        {isQlv ? SqlText("'qlv'") : SqlText("DEFAULT")});
    const bool stored =
        storeUser(db, number, claim, isQlv ? std::optional(qlvFile(creation, number)) : std::nullopt, [&] {
            const bool inserted = db.execute(insert, number, dialString, words.size() == 7 ? words[6] : "",
                                             accessPassword, enciphered, number) > 0;
            if (inserted) {
                resetRoutingRow(db, number);
                resetServices(db, number);
            }
            return inserted;
        });
    return fmt::format("{}: extension {} type:remoteuser at {} created\n", stored ? "Sucess" : "Fail", number,
                       words[4]);
}

}  // namespace

std::string createExtension(Creation& creation, const std::string& number) {
    if (creation.domain().empty()) {
        return noSipDomain();
    }
    return attempt({.reply = "error-failed"},
                   [&] { return makePhone(creation, withFeaturePrefix(creation.words.orEmpty(4), number)); });
}

// Here and for a remote user, a database that cannot be reached ends the whole command.
std::string createAgentExtension(Creation& creation, const std::string& number) {
    if (creation.domain().empty()) {
        return noSipDomain();
    }
    creation.db.connect();
    return attempt({.reply = "error-failed to create agent"}, [&] { return makeAgent(creation, number); });
}

std::string createRemoteUser(Creation& creation, const std::string& number) {
    if (creation.domain().empty()) {
        return noSipDomain();
    }
    if (creation.words[4].empty()) {
        return "error- dialstring can not be blank\n";
    }
    const auto dialString = switchDialString(creation.words[4], number);
    if (!dialString) {
        return "- error invalid dialstring use: 'sip@ip'/'pri/number'\n";
    }
    creation.db.connect();
    return attempt({.reply = "error-failed to create remoteuser\n"},
                   [&] { return makeRemoteUser(creation, number, *dialString); });
}

}  // namespace trelvon
