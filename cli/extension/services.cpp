#include "extension/services.h"

#include "core/kit.h"

namespace trelvon {
namespace {

struct Service {
    std::string_view word;
    // The codes that `on` or a target writes.
    std::string_view granted;
    // The codes that `off` removes. A service without any takes a target, and `reset` removes what it wrote.
    std::string_view withdrawn;
};

// A dial class is granted with the narrower ones, and withdrawn with the wider ones.
constexpr Service services[] = {
    {"intercom", "dialing-intercom", "dialing-isd,dialing-std,dialing-local,dialing-intercom"},
    {"local", "dialing-local,dialing-intercom", "dialing-isd,dialing-std,dialing-local"},
    {"std", "dialing-std,dialing-local,dialing-intercom", "dialing-isd,dialing-std"},
    {"isd", "dialing-isd,dialing-std,dialing-local,dialing-intercom", "dialing-isd"},
    {"dnd", "dnd", "dnd"},
    {"unma", "unma", "unma"},
    {"vm", "VM", "VM"},
    {"cfna", "fwd-no-ans,ext-fwd-no-ans"},
    {"cfb", "fwd-busy,ext-fwd-busy"},
    {"cfa", "fwd-all,ext-fwd-all"},
    {"ecfna", "ext-fwd-no-ans"},
    {"ecfb", "ext-fwd-busy"},
    {"ecfa", "ext-fwd-all"},
    {"icfna", "fwd-no-ans"},
    {"icfb", "fwd-busy"},
    {"icfa", "fwd-all"},
    {"fm", "follow-me"},
};

constexpr SqlText insertCode = "INSERT INTO pbx.extensions_services (extension, service_code) VALUES ($1, $2)";

void withdraw(Sql& db, std::string_view number, std::string_view codes) {
    db.execute(
        "DELETE FROM pbx.extensions_services WHERE extension = $1 AND service_code = ANY (string_to_array($2, ','))",
        number, codes);
}

void grant(Sql& db, std::string_view number, std::string_view codes, std::optional<std::string_view> target) {
    // Whoever is given the number later would inherit these rows.
    if (!tables::extensions.has(db, number)) {
        throw std::invalid_argument(fmt::format("there is no extension {}", number));
    }
    Transaction transaction(db);
    withdraw(db, number, codes);
    for (const std::string& code : split(codes, ',')) {
        if (target) {
            db.execute("INSERT INTO pbx.extensions_services (extension, service_code, data) VALUES ($1, $2, $3)",
                       number, code, *target);
        } else {
            db.execute(insertCode, number, code);
        }
    }
    transaction.commit();
}

void switchService(Sql& db, std::string_view number, const Service& service, std::string_view value) {
    if (service.withdrawn.empty()) {
        isReset(value) ? withdraw(db, number, service.granted) : grant(db, number, service.granted, value);
    } else if (isOnOrOff(value)) {
        isOn(value) ? grant(db, number, service.granted, std::nullopt) : withdraw(db, number, service.withdrawn);
    }
}

}  // namespace

std::string updateServices(Sql& db, std::string_view number, std::string_view service, std::string_view value,
                           std::string_view unitOutput) {
    return attempt({.reply = serviceFailedReply(number, service, value)}, [&] {
        if (equalsIgnoreCase(service, "caf")) {
            return fmt::format("\n{} : {}", number,
                               removeFacilities(db, number) ? "all facility cancelled" : "nothing updated");
        }
        if (const Service* row = findWord(services, service)) {
            switchService(db, number, *row, value);
        }
        return fmt::format("{}\n{} :{} {}", unitOutput, number, service, value);
    });
}

std::string serviceFailedReply(std::string_view number, std::string_view service, std::string_view value) {
    return fmt::format("failed :{} {} {}", number, service, value);
}

std::optional<std::string> serviceCodes(Sql& db, std::string_view number, std::string_view service) {
    if (!tables::extensions.has(db, number)) {
        return std::nullopt;
    }
    const Service* row = findWord(services, service);
    // caf removes all but intercom.
    const std::string codes = row ? fmt::format("{},{}", row->granted, row->withdrawn) : "";
    const std::vector<std::string> held = db.column(
        "SELECT service_code || ':' || coalesce(data, '') FROM pbx.extensions_services WHERE extension = $1"
        " AND ($2 = '' AND service_code <> 'dialing-intercom' OR service_code = ANY (string_to_array($2, ',')))"
        " ORDER BY 1",
        number, codes);
    return join(held, ",");
}

std::optional<std::string> standingValue(Sql& db, std::string_view number, std::string_view service) {
    const Service* row = findWord(services, service);
    if (!row) {
        return std::nullopt;
    }
    // A dial class stands granted while its own code, the first that it grants, does.
    const std::string ownCode = split(row->granted, ',').front();
    const std::optional<std::string> target =
        db.value("SELECT coalesce(data, '') FROM pbx.extensions_services WHERE extension = $1 AND service_code = $2",
                 number, ownCode);
    if (row->withdrawn.empty()) {
        return target.value_or("reset");
    }
    return target ? "on" : "off";
}

bool removeFacilities(Sql& db, std::string_view number) {
    return db.execute("DELETE FROM pbx.extensions_services WHERE extension = $1 AND service_code <> 'dialing-intercom'",
                      number) > 0;
}

void resetServices(Sql& db, std::string_view number) {
    tables::serviceCodes.remove(db, number);
    db.execute(insertCode, number, "dialing-intercom");
}

}  // namespace trelvon
