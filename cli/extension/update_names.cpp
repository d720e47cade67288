#include "core/kit.h"
#include "extension/kinds.h"
#include "extension/update_setter.h"

// A number's name, group and answer keys, and the contact of a directory code.
namespace trelvon {
namespace {

constexpr Setter setters[] = {
    {{"group", "ext_groupid", resetsToNull},
     {"update group {0} -> {1}\n", "-Err update {0} group {1}", "On updateGroupName {0}"},
     Walk::eachFirstPart},
    {{"as", "column3", resetsToNull},
     {"update answer station {0} -> {1}\n", "-Err update {0} Answer Station {1}", "On updateAnswerStation "},
     Walk::once},
    {{"av", "column4", resetsToNull},
     {"update answer vip {0} -> {1}\n", "-Err update {0} Answer Vip {1}", "On updateAnswer Vip"},
     Walk::once},
    {{"ab", "column5", resetsToNull},
     {"update answer back {0} -> {1}\n", "-Err update {0} Answer Back {1}", "On update Answer Back"},
     Walk::once},
    {{"serialcall", "column6", resetsToNull},
     {"update serial call  {0} -> {1}\n", "-Err update {0} Serial Trunk {1}", "On update Serial Call "},
     Walk::once},
    {{"at", "column7", resetsToNull},
     {"update answer trunk {0} -> {1}\n", "-Err update {0} Answer Trunk {1}", "On updateAnswer Trunk "},
     Walk::once},
};

std::string updateName(Update& update, const std::string& number) {
    constexpr std::string_view log = "On updateName {0}";
    const std::string name = update.words.restAsTyped(4);
    const std::string outcome = fmt::format("update Name for extension {} -> {}\n", number, name);
    return attemptLogging(log, fmt::format("-error failed to update name for extension-{}\n", number), [&] {
        if (!tables::extensions.set(update.db, number, "name", emptyOnReset(name))) {
            return "fail: " + outcome;
        }
        return attemptLogging(log, fmt::format("-error failed to insert pbx.t_pendingforldapsync-{}\n", number), [&] {
            update.db.execute(
                "INSERT INTO pbx.t_pendingforldapsync (extension, displayname, changingsource)"
                " VALUES ($1, $2, 'pbx.extensions')",
                number, emptyOnReset(name));
            return "sucess: " + outcome;
        });
    });
}

std::string updateGD(Update& update, const std::string& code) {
    const std::string directory = directoryName(update.option());
    return attemptLogging("On updateGD {0}", fmt::format("error-failed to update {}\n", directory), [&] {
        const auto changed =
            update.db.execute("UPDATE pbx.extensions SET data = $1 WHERE extension = $2 AND extension_type = $3",
                              update.value(), code, update.option());
        return fmt::format("{} {} Contact:{} code {}\n", changed > 0 ? "Update" : "Fail update", directory,
                           update.value(), code);
    });
}

constexpr UpdateOption options[] = {
    {"name", updateName, Walk::once},
    {"gd", updateGD, Walk::once},
    {"ed", updateGD, Walk::once},
};

}  // namespace

std::optional<UpdatePlan> planNames(const Words& words) {
    const auto plan = planFrom(setters, words, runSetter);
    return plan ? plan : planFrom(options, words);
}

}  // namespace trelvon
