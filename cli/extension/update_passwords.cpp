#include "core/cipher.h"
#include "core/directory_files.h"
#include "core/kit.h"
#include "core/lost_commits.h"
#include "core/switch_console.h"
#include "extension/kinds.h"
#include "extension/proxy.h"
#include "extension/stored_file.h"
#include "extension/update_setter.h"

// `pwd TYPE PASSWORD`. Each setter is false when it found nothing to change, and throws when it fails.
namespace trelvon {
namespace {

constexpr SqlText setInMailbox = "UPDATE voicemail_prefs SET password = $1 WHERE username = $2";

bool setAccessPassword(Update& update, const std::string& number, const std::string& password) {
    return update.db.execute("UPDATE pbx.extensions SET password = pbx.fn_converttexttomd5($1) WHERE extension = $2",
                             number + trim(password), number) > 0;
}

// The main database's part, which a commit lost with its connection makes again. False when there is no such number.
bool storeMailboxPassword(Sql& db, const std::string& number, const std::string& trimmed, bool hasMailboxes) {
    if (!tables::extensions.set(db, number, "vm_password", number + trimmed)) {
        return false;
    }
    if (hasMailboxes) {
        db.execute(setInMailbox, trimmed, number);
    }
    return true;
}

bool setMailboxPassword(Update& update, const std::string& number, const std::string& password) {
    const std::string trimmed = trim(password);
    Transaction transaction(update.db);
    if (!update.mainHasMailboxes) {
        update.mainHasMailboxes = update.db.exists("SELECT 1 WHERE to_regclass('voicemail_prefs') IS NOT NULL");
    }
    const bool hasMailboxes = *update.mainHasMailboxes;
    const std::optional<std::string> found = tables::extensions.get(update.db, number, "vm_password");
    if (!storeMailboxPassword(update.db, number, trimmed, hasMailboxes)) {
        return false;
    }
    // The apps database's mailbox changes once nothing but the commit is left to fail.
    update.apps.execute(setInMailbox, trimmed, number);
    commitOrMakeAgain(transaction, update.db, number,
                      {.read = [&](Sql& db) { return tables::extensions.get(db, number, "vm_password"); },
                       .found = found.value_or(""),
                       .written = number + trimmed,
                       .writeAgain =
                           [&](Sql& db) {
                               if (!storeMailboxPassword(db, number, trimmed, hasMailboxes)) {
                                   return false;
                               }
                               // What lost the main database's connection, such as its server's restart, may have
                               // broken the command's connection to the apps database too.
                               Sql apps = update.config.gettavroAppsConnection();
                               apps.execute(setInMailbox, trimmed, number);
                               return true;
                           },
                       .putBack =
                           [&](Sql& /*db*/, const std::string& stored) {
                               update.apps.execute(setInMailbox, mailboxPasswordOf(number, stored), number);
                           }});
    return true;
}

// The column keeps the old password when the file does. A remote user's is only in its file. `tellProxy` follows
// once both hold the new one, given the password that the row then holds.
bool storeSipPassword(Update& update, const std::string& number, const std::string& password,
                      const std::function<void(const std::string& stored)>& tellProxy = nullptr) {
    constexpr KeyedTable localUsers{"pbx.extensions", "extension", "extension_type IS DISTINCT FROM 'remoteuser'"};
    const std::string enciphered = encryptContains(password);
    Transaction transaction(update.db);
    const std::optional<std::string> found = localUsers.get(update.db, number, "sip_password");
    const bool stored = localUsers.set(update.db, number, "sip_password", enciphered);
    // Whether the number has a file is read each time under its lock: after a lost commit another command may have
    // written it since, from the row as it then stood. False when there is none.
    const auto rewriteFile = [&](const std::string& with) {
        if (!hasDirectoryFile(number)) {
            return false;
        }
        if (!updateSipPassword(number, with, update.domain())) {
            throw std::runtime_error(fmt::format("the directory file of {} cannot be rewritten", number));
        }
        update.needsReload = true;
        return true;
    };
    const bool hasFile = rewriteFile(password);
    if (!stored) {
        transaction.commit();
        if (hasFile && tellProxy) {
            tellProxy(password);
        }
        return hasFile;
    }
    commitOrMakeAgain(transaction, update.db, number,
                      {.read = [&](Sql& db) { return localUsers.get(db, number, "sip_password"); },
                       .found = found.value_or(""),
                       .written = enciphered,
                       .writeAgain =
                           [&](Sql& db) {
                               if (!localUsers.set(db, number, "sip_password", enciphered)) {
                                   return false;
                               }
                               rewriteFile(password);
                               return true;
                           },
                       .putBack = [&](Sql& /*db*/, const std::string& stored) { rewriteFile(decryptContains(stored)); },
                       .then = tellProxy ? [&](const std::string& stored) { tellProxy(decryptContains(stored)); }
                                         : std::function<void(const std::string&)>()});
    return true;
}

// An IVR, a conference number or a remote user, among others, has no subscriber whose password the proxy could change.
bool ownsSubscriber(std::string_view storedType) {
    const Kind* kind = kindStoredAs(storedType);
    return kind != nullptr && kind->owns.subscriber;
}

bool setSipPassword(Update& update, const std::string& number, const std::string& password) {
    const std::optional<std::string> storedType = tables::extensions.get(update.db, number, "extension_type");
    if (!storedType) {
        return false;
    }
    if (!update.config.getVoipGateway() || !ownsSubscriber(*storedType)) {
        return storeSipPassword(update, number, password);
    }
    requireFitForKamctl(number, password);
    // The row and the file change only where the proxy can be told too.
    requireKamctl();
    return storeSipPassword(update, number, password, [&](const std::string& stored) {
        objlog.debug("VoipGateway: true");
        if (!updateKamailioPwd(number, stored)) {
            throw std::runtime_error(fmt::format("the proxy keeps the old password of {}", number));
        }
    });
}

struct PasswordType {
    std::string_view word;
    bool (*set)(Update&, const std::string& number, const std::string& password);
};

constexpr PasswordType types[] = {
    {"ivr", setAccessPassword},
    {"vm", setMailboxPassword},
    {"sip", setSipPassword},
};

std::string updatePassword(Update& update, const std::string& number) {
    if (update.domain().empty()) {
        return std::string(noSipDomainReply);
    }
    const std::string& type = update.words[4];
    const Failure failure{.reply = fmt::format("failed :{} Update Password", number),
                          .verbLog = "",
                          .verbReply = fmt::format("failed :{} password {}", number, type)};
    return attempt(failure, [&] {
        try {
            return findWord(types, type)->set(update, number, update.words[5])
                       ? fmt::format("\n{} :Update {} Password Sucessfully", number, type)
                       : failure.reply;
        } catch (const SplitByKamctl& refused) {
            // Refused before anything changed: the operator learns which characters to leave out.
            objlog.error("Exception at updatePassword Error: {}", refused.what());
            return fmt::format("{}: {}", failure.verbReply, refused.what());
        }
    });
}

Refusal checkPassword(const Words& words) {
    if (trim(words.orEmpty(5)).empty()) {
        return usageHead(words) + " 'ivr/voicemail' 'password-xxxx'";
    }
    if (!findWord(types, words[4])) {
        return fmt::format("{} :{} 'ivr/vm/sip' 'password-xxxx'", words[4], usageHead(words));
    }
    return std::nullopt;
}

constexpr UpdateOption options[] = {
    {"pwd", updatePassword, Walk::eachFirstPart, checkPassword},
};

}  // namespace

std::optional<UpdatePlan> planPasswords(const Words& words) {
    return planFrom(options, words);
}

}  // namespace trelvon
