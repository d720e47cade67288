#include "core/kit.h"
#include "extension/update_replies.h"

// What a number may do, and is called, in paging and dispatch.
namespace trelvon {
namespace {

using tables::extensions;

std::string updateRight(Update& update, const std::string& number, std::string_view right, SqlText column) {
    return attempt({.log = fmt::format("Exception at updateExtension{} Error: ", right)}, [&] {
        if (!extensions.has(update.db, number)) {
            return fmt::format("Extension= {} does not exists", number);
        }
        return extensions.set(update.db, number, column, isOn(update.value()))
                   ? fmt::format("{}: {} at extension: {}", right, update.value(), number)
                   : fmt::format("Issue at {} update for extension", right);
    });
}

std::string updateExtensionBroadcast(Update& update, const std::string& number) {
    return updateRight(update, number, "Broadcast", "canbroadcast");
}

std::string updateExtensionMulticast(Update& update, const std::string& number) {
    return updateRight(update, number, "Multicast", "canmulticast");
}

std::string updateExtensionRadionet(Update& update, const std::string& number) {
    return attempt({.log = "Exception at updateExtensionRadionet Error: ", .reply = "\n"}, [&] {
        return extensions.set(update.db, number, "radionetcode", emptyOnReset(update.value()))
                   ? fmt::format("Radionet code: {} updated at ext: {}\n", update.value(), number)
                   : fmt::format("Issue at extension update for Radionet check if ext: {} exists or not\n", number);
    });
}

std::string updateExtensionGroupcode(Update& update, const std::string& number) {
    static constexpr Option group{"groupcode", "groupcode",
                                  Reference{tables::memberGroups, "Groupcode: {value} does not exists\n"},
                                  resetsTo("")};
    // The group is looked up once, under its lock, which the command holds until the last number has joined it.
    return attempt({.log = "Exception at updateExtensionGroupcode Error:", .reply = "\n"}, [&] {
        const std::string& code = update.value();
        if (const Refusal refusal = update.lookUpOnce([&] { return group.refusalOnExecution(update.db, code); })) {
            return *refusal;
        }
        return group.store(update.db, extensions, number, code)
                   ? fmt::format("Groupcode: {} updated successfully at extension: {}\n", code, number)
                   : fmt::format("Extension: {} does not exists\n", number);
    });
}

// The group's lock comes before the numbers': the group's delete takes it before it sweeps them.
void lockGroup(Update& update) {
    if (!isReset(update.value())) {
        update.group.emplace(update.db, update.value());
    }
}

std::string updatePlayerName(Update& update, const std::string& number, SqlText column) {
    // Blanks in front of the name belong to it.
    const std::string name = update.words.restAsTyped(4);
    return attempt({.log = "Exception at updatePlayerName Error: "}, [&] {
        return extensions.set(update.db, number, column, emptyOnReset(name))
                   ? fmt::format("{}: {} updated for extension: {}", update.option(), name, number)
                   : fmt::format("Issue at {} update check wether extension: {} exists or not", update.option(),
                                 number);
    });
}

std::string updateLogicalPlayerName(Update& update, const std::string& number) {
    return updatePlayerName(update, number, "logicalplayername");
}

std::string updatePhysicalPlayerName(Update& update, const std::string& number) {
    return updatePlayerName(update, number, "physicalplayername");
}

constexpr UpdateOption options[] = {
    {"broadcast", updateExtensionBroadcast, Walk::each, needsOnOrOff},
    {"multicast", updateExtensionMulticast, Walk::each, needsOnOrOff},
    {"radionetcode", updateExtensionRadionet},
    {"groupcode", updateExtensionGroupcode, Walk::each, nullptr, Reload::whenNeeded, lockGroup},
    {"logicalplayername", updateLogicalPlayerName, Walk::once},
    {"physicalplayername", updatePhysicalPlayerName, Walk::once},
};

}  // namespace

std::optional<UpdatePlan> planPaging(const Words& words) {
    return planFrom(options, words);
}

}  // namespace trelvon
