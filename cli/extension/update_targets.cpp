#include "core/kit.h"
#include "extension/update_setter.h"

// A number's outside numbers and trunk address, and the other numbers that its calls go to or come from.
namespace trelvon {
namespace {

constexpr KeyedTable phones{"pbx.extensions", "extension", "extension_type = 'phone'"};
constexpr KeyedTable phoneStatusCodes{"pbx.extensions", "name", "extension_type = 'phonestatus'"};

constexpr SqlText masterKinds =
    "'phone','remoteuser','fax','acd','switchacd','softfax','agent','ocgroup','autoattendant','emergencyphone'";

constexpr SetterTexts transferTexts{"extension: {0} updated {2} -> {1}\n", "-Err update {0} {2} {1}",
                                    "On update transfer number"};

constexpr Setter setters[] = {
    {{"ip", "extension_ip"}, {"extension {0} updated ip->{1}", "failed : update {0} ip  {1}"}, Walk::eachFirstPart},
    {{"port", "extension_port"},
     {"extension {0} updated port->{1}", "failed : update {0} port  {1}"},
     Walk::eachFirstPart},
    {{"pfork", "pforkstr", resetsToNull},
     {.done = "update parallel dialing number {0} -> {1}\n",
      .failed = "-Err update parallel dialing number {0} -> {1}",
      .log = "On updateParallelForkNumber {0}"},
     Walk::onceFirstPart},
    {{"secretary", "secretary", resetsToNull},
     {.done = "update Secretary number {1} for extension-> {0}\n",
      .failed = "-Err update Secretary number {1}",
      .log = "On updateSecretary {0}",
      .unchanged = "No update Secretary number {1} for extension-> {0}\n"},
     Walk::each,
     phones},
    {{"transfernumber", "data", resetsToNull}, transferTexts, Walk::once},
    {{"maincontroller", "data", resetsToNull}, transferTexts, Walk::once},
    {{"cuttime", "timeoutinsecond", as::integer},
     {.done = "extension {0} update cut time:{1}\n",
      .failed = "-err updating extension {0} update cut time:{1}\n",
      .log = "Exception at updateExtCutTime Error:{1}",
      .unchanged = "Fail extension {0} update cut time:{1}\n"}},
};

std::string updateMapping(Update& update, const std::string& number) {
    const bool isDid = update.words.is(3, "did");
    const std::string& value = update.value();
    const SqlText column = isDid ? SqlText("did_number") : SqlText("dod_number");
    const std::string change = fmt::format("{} {} {}", number, isDid ? "did" : "dod", value);
    const auto store = [&] {
        return attemptLogging("On updatedidMapping {0}", "", [&] {
            return attemptSql({.reply = "failed : update " + change}, [&] {
                const bool changed = tables::routingRows.set(update.db, number, column, emptyOnReset(value));
                return (changed ? "\nupdate " : "\nNo update for ") + change;
            });
        });
    };
    return isDid ? giveDidUnlessHeld(update.db, value, store) : store();
}

Refusal checkOutsideNumber(const Words& words) {
    return isDidWord(words[4]) ? Refusal() : words[4] + didRefusal;
}

bool canBeMaster(Sql& db, std::string_view number) {
    const SqlText statement = SqlText::compose(
        "SELECT count(*) AS cnt FROM pbx.extensions WHERE extension = $1 AND extension_type IN ({})", {masterKinds});
    objlog.debug("{}", statement.c_str());
    return db.value(statement, number) != "0";
}

std::string updateExtMasterCLI(Update& update, const std::string& number) {
    const std::string& master = update.value();
    std::string refusal =
        fmt::format("Fail to update MasterCli for ext:{} becoz of either not a valid extensiontype like {}\n", number,
                    masterKinds.c_str());
    try {
        if (!isReset(master) && !canBeMaster(update.db, master)) {
            return refusal;
        }
        const bool changed = tables::extensions.set(update.db, number, "mastercli", emptyOnReset(master));
        return fmt::format("{}Update mastercli:{}, for ext:{}\n", changed ? "" : "Fail to ", master, number);
    } catch (const std::exception& error) {
        objlog.error("Exception On update mastercli:{}, for ext: {},error:{}", master, number, kindAndMessage(error));
        return "Exception " + refusal;
    }
}

std::string updatePhoneStatus(Update& update, const std::string& number) {
    const std::string status = update.words.restAsTyped(4);
    return attempt({.log = fmt::format("Exception in updating phoneStatus:{}error:", status)}, [&]() -> std::string {
        if (!isReset(status) && !phoneStatusCodes.has(update.db, status)) {
            return "";
        }
        const bool changed = tables::extensions.set(update.db, number, "phonestatus", emptyOnReset(status));
        return fmt::format("{} update phonestatus value for Ext:{},status:{}", changed ? "Sucessfully" : "Failed to",
                           number, status);
    });
}

constexpr UpdateOption options[] = {
    {"did", updateMapping, Walk::eachFirstPart, checkOutsideNumber},
    {"dod", updateMapping, Walk::eachFirstPart, checkOutsideNumber},
    {"mastercli", updateExtMasterCLI},
    {"phonestatus", updatePhoneStatus, Walk::once},
};

}  // namespace

std::optional<UpdatePlan> planTargets(const Words& words) {
    const auto plan = planFrom(setters, words, runSetter);
    return plan ? plan : planFrom(options, words);
}

}  // namespace trelvon
