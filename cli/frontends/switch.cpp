#include <algorithm>

#include "core/display.h"
#include "core/switch_console.h"
#include "frontends/modules.h"
#include "platform/text.h"

namespace trelvon {
namespace {

constexpr const char* notDeployed = "notDeploy";
constexpr const char* readFailed = "error: failed";

struct SpanCell {
    std::string_view key;
    std::string_view separator;
    std::string_view valueEndsAt = ":";
};

constexpr SpanCell spanCells[] = {
    {"span", "|", ":("}, {"type", "  |"}, {"physical_status", "    |"}, {"signaling_status", "      |"},
    {"chan_count", ""},
};

std::string registrationHead() {
    return "Registration Status: \n" + aligned("%5s|%5s|%5s", "Extension", "Registration Status", "Connection Details");
}

std::string readRegistration(Sql& db) {
    const Rows rows = db.query(
        "SELECT DISTINCT e.extension, r.reg_user IS NOT NULL AS registered,"
        " replace(r.url, 'sofia/internal/', '') AS address FROM pbx.extensions e"
        " LEFT JOIN registrations r ON r.reg_user = e.extension AND r.expires > extract(epoch FROM now())"
        " WHERE e.extension_type = 'phone' ORDER BY registered DESC, extension, address");
    std::string listing = rows.empty() ? "Registration Status: no details exists" : registrationHead();
    for (const Row& row : rows) {
        listing += aligned("\n%9s|%18s |%5s", row.text("extension"),
                           row.flag("registered") ? "Registered" : "Not Registered", row.text("address"));
    }
    return listing + '\n';
}

std::string askSwitch(const ConsoleCommand& command) {
    auto output = fromSwitchRead(command);
    if (!output) {
        throw std::runtime_error("the switch console was not run");
    }
    return std::move(*output);
}

// What one "key: value" line of the switch adds to the span table.
std::string spanTablePiece(const std::string& line) {
    const std::size_t colon = line.find(':');
    const std::string key = line.substr(0, colon);
    if (equalsIgnoreCase(key, "dialplan")) {
        return "\n";
    }
    const auto* cell = std::ranges::find(spanCells, trim(key), &SpanCell::key);
    if (cell == std::end(spanCells)) {
        return "";
    }
    if (colon == std::string::npos) {
        throw std::runtime_error("the switch gave no value for " + key);
    }
    const std::string rest = line.substr(colon + 1);
    return aligned("%10s", trim(rest.substr(0, rest.find_first_of(cell->valueEndsAt)))).append(cell->separator);
}

std::string priStatusRead() {
    std::string table =
        aligned("%10s|%10s      |%10s|%10s|%10s\n", "Span", "Type", "Physical_Satus", "Signaling_Status", "Channel");
    const auto lines = split(replaceAll(askSwitch({"ftdm list"}), "+OK", ""), '\n');
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        table += spanTablePiece(lines[i]);
    }
    return table;
}

}  // namespace

std::string Switch::read(const Words& words) {
    if (words.is(2, "registrations")) {
        return show({.log = "Exception at readRegistration() Error:",
                     .reply = registrationHead() + '\n',
                     .verbLog = "",
                     .verbReply = readFailed},
                    readRegistration);
    }
    return attempt({.reply = readFailed}, [&] {
        return equalsIgnoreCase(words[2], "pristatus") ? priStatusRead()
                                                       : askSwitch(ConsoleCommand::asTyped(words.restWithBlank(2)));
    });
}

std::string Switch::create(const Words& /*words*/) {
    return notDeployed;
}

std::string Switch::update(const Words& /*words*/) {
    return notDeployed;
}

std::string Switch::delete_(const Words& /*words*/) {
    return notDeployed;
}

}  // namespace trelvon
