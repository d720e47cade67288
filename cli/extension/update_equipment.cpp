#include "core/kit.h"
#include "extension/update_replies.h"

// The phone, the line unit and the gateways that serve a number.
namespace trelvon {
namespace {

using tables::extensions;

std::string updateExtManufacturer(Update& update, const std::string& number) {
    const Failure failure{.log = "Exception at updateExtManufacturer() Error:",
                          .reply = "\n",
                          .verbLog = "Exception at updateExteManufacturer() Error:",
                          .verbReply = "\n"};
    return attempt(failure, [&] {
        if (!extensions.has(update.db, number)) {
            return noSuchExtension(number);
        }
        const std::string code = update.words.rest(4);
        const auto id = update.lookUpOnce(
            [&] { return update.db.value("SELECT id FROM pbx.m_manufacturer WHERE code = $1", code); });
        if (!id) {
            return fmt::format("manufacturer= {} does not exists\n", code);
        }
        const auto changed = update.db.execute(
            "UPDATE pbx.extensions SET manufacturerid = $1, modeldetailid = '0' WHERE extension = $2", *id, number);
        return changed > 0 ? optionUpdated("manufacturer", code) : noRowChanged;
    });
}

std::string updateExtModel(Update& update, const std::string& number) {
    return attempt({.log = "Exception at updateExtModel() Error:", .reply = "\n"}, [&] {
        Sql& db = update.db;
        const auto maker = extensions.get(db, number, "coalesce(manufacturerid, '0')");
        if (!maker) {
            return noSuchExtension(number);
        }
        const std::string model = update.words.rest(4);
        const auto id =
            db.value("SELECT id FROM pbx.m_modeldetail WHERE modelcode = $1 AND manufacturerid = $2", model, *maker);
        if (!id) {
            return fmt::format("model= {} does not exists for manufacturer= {}\n", model,
                               db.value("SELECT code FROM pbx.m_manufacturer WHERE id = $1", *maker).value_or(""));
        }
        const auto changed =
            db.execute("UPDATE pbx.extensions SET modeldetailid = $1 WHERE manufacturerid = $2 AND extension = $3", *id,
                       *maker, number);
        return changed > 0 ? optionUpdated("model", model) : noRowChanged;
    });
}

std::string updateRluCode(Update& update, const std::string& number) {
    static constexpr Option lineUnit{"rlu", "rlucode", Reference{tables::lineUnits, "error- using invalid rlucode"},
                                     resetsTo("")};
    return attempt({.log = fmt::format("Exception at updateRluCode for Ext:{} Error:", number)}, [&] {
        const std::string& code = update.value();
        if (const Refusal refusal = update.lookUpOnce([&] { return lineUnit.refusalOnExecution(update.db, code); })) {
            return *refusal;
        }
        const bool stored = lineUnit.store(update.db, extensions, number, code);
        return fmt::format("{} rlucode:{} for extension:{}", stored ? "update sucessfully" : "error in updating", code,
                           number);
    });
}

std::optional<std::string> knownGatewayGroups(Sql& db, std::string_view list) {
    std::vector<std::string> known;
    for (const std::string& piece : split(list, ',')) {
        if (tables::gatewayGroups.has(db, trim(piece))) {
            known.push_back(trim(piece));
        }
    }
    return known.empty() ? std::nullopt : std::optional(join(known, ","));
}

std::string updateGatewayGroup(Update& update, const std::string& number) {
    return attempt({.log = "Exception at updateGatewayGroup Error: ", .reply = "\n"}, [&] {
        if (!extensions.has(update.db, number)) {
            return noSuchExtension(number);
        }
        const std::string& list = update.value();
        const auto groups =
            isReset(list) ? list : update.lookUpOnce([&] { return knownGatewayGroups(update.db, list); });
        if (!groups) {
            return fmt::format("invalid gwGroup ->{} does not exsist\n", list);
        }
        return extensions.set(update.db, number, "outboundgatewaygroup", isReset(list) ? "" : *groups)
                   ? fmt::format("gwGroup: {} updated successfully at extension: {}\n", *groups, number)
                   : fmt::format("Failed to update gwGroup st extension: {}\n", number);
    });
}

constexpr UpdateOption options[] = {
    {"manufacturer", updateExtManufacturer},
    {"model", updateExtModel},
    {"rlu", updateRluCode},
    {"gwgroup", updateGatewayGroup},
};

}  // namespace

std::optional<UpdatePlan> planEquipment(const Words& words) {
    return planFrom(options, words);
}

}  // namespace trelvon
