#include "core/directory_files.h"
#include "core/kit.h"
#include "core/lost_commits.h"
#include "core/switch_console.h"
#include "extension/stored_file.h"
#include "extension/update_replies.h"

// The options that the switch reads from a number's directory file. A column is committed only once the file agrees.
namespace trelvon {
namespace {

using tables::extensions;

bool isWrittenFromRow(std::string_view type) {
    return isOneOf(type, {"phone", "fax", "emergencyphone", "ocgroup", "dispatcher", "siptrunk", "agent"});
}

bool hasFileOfOtherForm(const Row& row) {
    const std::string type = row.text("extension_type");
    return isOneOf(type, {"qlv", "enm"}) ||
           (equalsIgnoreCase(type, "remoteuser") && equalsIgnoreCase(row.text("remoteusertype"), "qlv"));
}

// False, with both left as they were, when either cannot be changed.
bool setColumnAndVariable(Sql& db, const std::string& number, SqlText column, std::string_view variable,
                          std::string_view value) {
    Transaction transaction(db);
    const std::optional<std::string> found = extensions.get(db, number, column);
    const auto setBoth = [&](Sql& on) {
        return extensions.set(on, number, column, value) && updateGeneralXmlFile(number, variable, value);
    };
    if (!setBoth(db)) {
        return false;
    }
    commitOrMakeAgain(transaction, db, number,
                      {.read = [&](Sql& again) { return extensions.get(again, number, column); },
                       .found = found.value_or(""),
                       .written = std::string(value),
                       .writeAgain = setBoth,
                       // An empty column stands for what a new file holds.
                       .putBack =
                           [&](Sql& /*again*/, const std::string& stored) {
                               updateGeneralXmlFile(number, variable, stored.empty() ? "reset" : stored);
                           }});
    return true;
}

std::string variableUpdated(const Update& update, std::string_view number) {
    return fmt::format("{}: {} updated successfully at extension: {}\n", update.option(), update.value(), number);
}

std::string updateExtensionAccountCode(Update& update, const std::string& number) {
    return attempt({.log = "Exception at updateExtensionAccountCode Error:", .reply = "\n"}, [&] {
        if (!extensions.has(update.db, number)) {
            return fmt::format("extension: {} does not exists\n", number);
        }
        const std::string& code = isReset(update.value()) ? number : update.value();
        return setColumnAndVariable(update.db, number, "accountcode", "accountcode", code)
                   ? variableUpdated(update, number)
                   : "Error at accountcode update at updateExtensionAccountCode()\n";
    });
}

std::string updateExtensionContext(Update& update, const std::string& number) {
    return attempt({.log = "Exception at updateExtensionContext Error:", .reply = "\n"}, [&] {
        if (!hasDirectoryFile(number) || !extensions.has(update.db, number)) {
            return fmt::format("Extension xml file for ext: {} not found\n", number);
        }
        const std::string context = isReset(update.value()) ? "default" : update.value();
        return setColumnAndVariable(update.db, number, "callcontext", "user_context", context)
                   ? variableUpdated(update, number)
                   : "\n";
    });
}

std::string extensionCollaboration(Update& update, const std::string& number) {
    if (update.domain().empty()) {
        return std::string(noSipDomainReply);
    }
    return attempt({.log = "Exception at extensionCollaboration Error:", .reply = "\n"}, [&]() -> std::string {
        const auto type = extensions.get(update.db, number, "extension_type");
        if (!type) {
            return fmt::format("Extension: {} does not exist\n", number);
        }
        if (!isWrittenFromRow(*type)) {
            return "Collaboration apply on following extensions only:\n"
                   "'phone','fax','emergencyphone','ocgroup','dispatcher','siptrunk','agent'\n";
        }
        const bool collaborates = isOn(update.value());
        const auto setBoth = [&](Sql& db) {
            const Rows rows = db.query("UPDATE pbx.extensions SET collaboration = $1 WHERE extension = $2 RETURNING *",
                                       collaborates, number);
            if (!rows.empty()) {
                writeFileFromRow(rows.back(), update.domain());
            }
            return !rows.empty();
        };
        const auto read = [&](Sql& db) { return extensions.get(db, number, "collaboration"); };
        Transaction transaction(update.db);
        const std::optional<std::string> found = read(update.db);
        if (!setBoth(update.db)) {
            return "Not able to process extension collaborate command\n";
        }
        const auto writeFromRow = [&](Sql& db, const std::string& /*stored*/) {
            for (const Row& row : extensions.rows(db, number)) {
                writeFileFromRow(row, update.domain());
            }
        };
        commitOrMakeAgain(transaction, update.db, number,
                          {.read = read,
                           .found = found.value_or(""),
                           .written = collaborates ? "t" : "f",
                           .writeAgain = setBoth,
                           .putBack = writeFromRow});
        objlog.debug("extension db updated successfully for collaboration");
        return fmt::format("Extension: {} collaboration: {}\n", number, update.value());
    });
}

Refusal checkRestore(const Words& words) {
    return usageUnless(words.is(4, "directory"), words, "directory");
}

std::string updateExtensionRestoreDirectory(Update& update, const std::string& number) {
    update.needsReload = true;
    if (update.domain().empty()) {
        return std::string(noSipDomainReply);
    }
    return attempt({.log = "Exception at updateExtensionRestoreDirectory Error: ", .reply = "\n"}, [&] {
        const Rows rows = extensions.rows(update.db, number);
        if (rows.empty()) {
            update.needsReload = false;
            return fmt::format("{}: does not exists\n", number);
        }
        if (hasFileOfOtherForm(rows.back())) {
            throw std::runtime_error(fmt::format("the file of {} cannot be written from its row", number));
        }
        if (isWrittenFromRow(rows.back().text("extension_type"))) {
            writeFileFromRow(rows.back(), update.domain());
        }
        return fmt::format("{}: {} restored successfully\n", number, update.value());
    });
}

constexpr UpdateOption options[] = {
    {"accountcode", updateExtensionAccountCode, Walk::each, nullptr, Reload::always},
    {"context", updateExtensionContext, Walk::each, nullptr, Reload::always},
    {"collaboration", extensionCollaboration, Walk::each, needsOnOrOff, Reload::always},
    {"restore", updateExtensionRestoreDirectory, Walk::each, checkRestore},
};

}  // namespace

std::optional<UpdatePlan> planDirectoryFile(const Words& words) {
    auto plan = planFrom(options, words);
    // Only the restore of a single number that does not exist goes without a reload.
    if (plan && Numbers(words[2]).isRange()) {
        plan->reload = Reload::always;
    }
    return plan;
}

}  // namespace trelvon
