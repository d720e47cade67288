#include <algorithm>

#include "core/kit.h"
#include "extension/modules.h"

namespace trelvon {
namespace {

std::string callWaiting(std::string_view stored) {
    if (stored == "1") {
        return "Off";
    }
    return stored == "2" ? "On" : "Default";
}

constexpr std::string_view left = "%20s %16s | ";
constexpr std::string_view right = "%20s %s\n";

constexpr Cell cells[] = {
    {left, "Type:", "extension_type"},
    {right, "Subtype:", "extension_subtype"},
    {left, "Name:", "name"},
    {right, "Call Waiting:", "callwaitingstatus", shown::through(callWaiting)},
    {left, "DID:", "did_number"},
    {right, "DOD:", "dod_number"},
    {left, "Day Inbound COS:", "dayinboundcos"},
    {right, "Day Outbound COS:", "dayoutboundcos"},
    {left, "Night Inbound COS:", "nightinboundcos"},
    {right, "Night Outbound COS:", "nightoutboundcos"},
    {left, "Manufacturer:", "manufacturer"},
    {right, "Model:", "modelcode"},
};

std::string listExtensions(Sql& db) {
    const Rows rows = db.query("SELECT extension, extension_type FROM pbx.extensions ORDER BY length(extension), 1");
    return listing({.entry = "%5s- %s (%s)\t", .whenEmpty = "No extension exists"}, rows) + '\n';
}

std::string servicesOf(Sql& db, std::string_view number) {
    std::vector<std::string> services;
    for (const Row& row : tables::serviceCodes.rows(db, number)) {
        const std::string data = row.text("data");
        services.push_back(row.text("service_code") + (data.empty() ? "" : " -> " + data));
    }
    std::ranges::sort(services);
    return join(services, ", ");
}

std::string readExtension(Sql& db, const std::string& number) {
    const Rows rows = db.query(
        "SELECT e.extension_type, e.extension_subtype, e.name, e.callwaitingstatus, d.did_number, d.dod_number,"
        " e.dayinboundcos, e.dayoutboundcos, e.nightinboundcos, e.nightoutboundcos, f.code AS manufacturer, m.modelcode"
        " FROM pbx.extensions e LEFT JOIN pbx.didmapping d ON d.ext_number = e.extension"
        " LEFT JOIN pbx.m_manufacturer f ON f.id = e.manufacturerid"
        " LEFT JOIN pbx.m_modeldetail m ON m.id = e.modeldetailid WHERE e.extension = $1",
        number);
    if (rows.empty()) {
        return fmt::format("Extension: {} does not exist\n", number);
    }
    return fmt::format("========== Extension detail for: {} ==========\n", number) + report(cells, rows.back()) +
           aligned(right, "Services:", servicesOf(db, number));
}

}  // namespace

std::string extension::read(const Words& words) {
    if (words.orEmpty(2).empty()) {
        return "error-extension command use: extension read 'extension-number/range/all'\n";
    }
    const Numbers numbers(words[2], {.largeBounds = true});
    if (const auto refusal = numbers.refusal(badExtensionRange)) {
        return *refusal;
    }
    return show({.log = "Exception at read Error:", .reply = "error-failed to read extension\n"}, [&](Sql& db) {
        if (isAll(words[2])) {
            return listExtensions(db);
        }
        // A directory code may look like a range.
        if (!numbers.isRange() || tables::extensions.has(db, words[2])) {
            return readExtension(db, words[2]);
        }
        return numbers.each([&](const std::string& number) { return readExtension(db, number); });
    });
}

}  // namespace trelvon
