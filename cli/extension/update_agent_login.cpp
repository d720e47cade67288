#include "core/agent_owners.h"
#include "core/agents.h"
#include "core/kit.h"
#include "extension/update_replies.h"

// Who is at an extension: its call-centre agent, and its login account.
namespace trelvon {
namespace {

constexpr KeyedTable tagging{"uc.m_userextensiontagging", "extensions"};
constexpr KeyedTable customerAccounts{"uc.m_customeraccount", "extension"};
constexpr KeyedTable ucAccounts{"pbx.extensions", "assigneduser", "extension_type = 'uc'"};

bool setStatus(Sql& db, SqlText agents, std::string_view number, bool signsIn) {
    return db.execute(SqlText::compose("UPDATE {} SET status = $1, state = 'Waiting' WHERE name = $2", {agents}),
                      signsIn ? "Available" : "Logged Out", number) > 0;
}

bool addAgent(Update& update, std::string_view number) {
    constexpr int maxNoAnswer = 10;
    return insertSwitchAgent(update.apps, number, agentContact(update.db, number), maxNoAnswer);
}

void updateAgentDb(Update& update, std::string_view number, bool signsIn) {
    attempt({.log = "Exception at updateAgentDb Error:"}, [&] {
        const bool changed = setStatus(update.db, "callcenter.agents", number, signsIn);
        objlog.debug("{} for acd: {} for -> {}", changed ? "Db updated successfully" : "Issue at Db update", number,
                     update.value());
        return "";
    });
}

std::string extvsAgentUpdation(Update& update, const std::string& number) {
    const bool signsIn = equalsIgnoreCase(update.value(), "login");
    const auto outcome = [&](bool done) {
        return fmt::format("{} {} Extension: {}", done ? "Sucessfully" : "Failed", signsIn ? "loging" : "logout",
                           number);
    };
    return attempt({.log = "Exception at extvsAgentUpdation Error:"}, [&] {
        // A login's agent follows the login's account, and a useragent's is changed by `useragent`: the number
        // neither makes it nor signs it in or out.
        const CheckLock name(update.apps, agentNameSpace, number);
        if (isLoginsAgent(update.apps, number)) {
            objlog.error("The agent {} is a login's, which the login's own commands change", number);
            return outcome(false) + '\n';
        }
        if (isUseragentsAgent(update.apps, number)) {
            objlog.error("The agent {} is a useragent's, which the useragent commands change", number);
            return outcome(false) + '\n';
        }
        const bool known = setStatus(update.apps, "agents", number, signsIn);
        const bool isFirstLogin = signsIn && !known;
        if (isFirstLogin && !tables::extensions.has(update.db, number)) {
            return outcome(false) + '\n';
        }
        if (isFirstLogin) {
            recordNumbersAgent(update.apps, number);
        }
        const bool done = isFirstLogin ? addAgent(update, number) : known;
        updateAgentDb(update, number, signsIn);
        return outcome(done) + (signsIn && known ? "" : "\n");
    });
}

void removeCustomerAccount(Sql& db, std::string_view number) {
    // The table holds only integers, so a number of any other form has no account.
    if (const auto key = parseInt(number); key && customerAccounts.remove(db, *key)) {
        objlog.debug("customeraccount updated successfully for ext= {} as -> reset", number);
    } else {
        objlog.debug("no customeraccount found to update successfully for ext= {} as -> reset", number);
    }
}

std::string releaseUser(Update& update, std::string_view number) {
    if (!tables::extensions.set(update.db, number, "assigneduser", "")) {
        return noRowChanged;
    }
    removeCustomerAccount(update.db, number);
    if (tagging.set(update.apps, number, "loginid", "")) {
        objlog.debug("userextensiontagging updated successfully for ext= {} as -> reset", number);
    } else {
        objlog.debug("ext= {} does not exists in userextensiontagging", number);
    }
    return fmt::format("assigneduser= {} updated successfully at ext= {}\n", update.value(), number);
}

void tag(Sql& apps, std::string_view number, std::string_view name) {
    if (tagging.set(apps, number, "loginid", name) ||
        apps.execute("INSERT INTO uc.m_userextensiontagging (loginid, extensions) VALUES ($1, $2)", name, number) > 0) {
        objlog.debug("userextensiontagging updated successfully for ext={}", number);
    } else {
        objlog.debug("Error at: userextensiontagging updated");
    }
}

std::string assignUser(Update& update, std::string_view number, std::string_view kind) {
    const std::string& name = update.value();
    if (!equalsIgnoreCase(kind, "dispatcher") && !ucAccounts.has(update.db, name)) {
        return fmt::format("assigneduser= {} does not exists as type uc\n", name);
    }
    if (!tables::extensions.set(update.db, number, "assigneduser", name)) {
        return noRowChanged;
    }
    if (!isOneOf(kind, {"phone", "fax", "agent", "softfax", "remoteuser"})) {
        return fmt::format(
            "assigneduser= {} updated successfully \ncould not process extension tagging:assignuser can be assign for"
            " phone/fax/softfax/agent/remoteuser only\n",
            name);
    }
    tag(update.apps, number, name);
    return optionUpdated("assigneduser", name);
}

std::string updateAssignUser(Update& update, const std::string& number) {
    return attempt({.log = "Exception at updateAssignedUser() Error:", .reply = "\n"}, [&] {
        const auto kind = kindOf(update.db, number);
        if (!kind) {
            return noSuchExtensionMisspelt(number);
        }
        return isReset(update.value()) ? releaseUser(update, number) : assignUser(update, number, *kind);
    });
}

constexpr UpdateOption options[] = {
    {"acd", extvsAgentUpdation},
    {"assigneduser", updateAssignUser, Walk::once},
};

}  // namespace

std::optional<UpdatePlan> planAgentLogin(const Words& words) {
    return planFrom(options, words);
}

}  // namespace trelvon
