#include "core/snmp_traps.h"

#include <algorithm>

#include "core/app_config.h"
#include "core/checks.h"
#include "core/failure.h"
#include "core/switch_console.h"
#include "core/working_hours.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"

namespace trelvon {
namespace {

struct Feature {
    std::string_view code;
    std::string_view description;
};

constexpr Feature features[] = {
    {"cb", "Call Back"},
    {"ic", "Intercom call"},
    {"pr", "Parallel Ring"},
    {"vm", "voicemail"},
    {"acr", "Anonymous Call Rejection"},
    {"bgn", "Listening or Eavesdropping"},
    {"cpe", "Call pickup extension"},
    {"cpg", "Call pickup group"},
    {"dnd", "Do not disturb"},
    {"ibe", "Interrupt busy extension"},
    {"isd", "International Call"},
    {"rec", "Recording"},
    {"rfa", "Restrict Feature Access"},
    {"std", "National Call"},
    {"local", "local call"},
};

std::string Featurecodelist(std::string_view code) {
    const auto found = std::ranges::find(features, code, &Feature::code);
    return std::string(found == std::end(features) ? code : found->description);
}

// How the program ended, and what it printed; nothing when it cannot be started.
std::optional<ProcessResult> runLogged(std::string_view operation, const std::vector<std::string>& argv) {
    objlog.info("Info Message : [{}] => Final Command => {}", operation, join(argv, "  "));
    try {
        return runProgram(argv);
    } catch (const std::exception& error) {
        objlog.error("Error in[{}] => Command Execution Error=> {}", operation, error.what());
        return std::nullopt;
    }
}

std::string eth0AddressIn(std::string_view statusPage) {
    for (const std::string& line : splitLines(statusPage)) {
        if (contains(line, "eth0")) {
            const auto fields = splitKeepingEmpty(line, ':');
            return fields.size() > 1 ? trim(fields[1]) : "";
        }
    }
    return "";
}

// A page is read only where w3m ended well and told of no failure: one cut by a lost connection still holds its first
// lines, and its last may hold the start of an address, which is another's.
std::string eth0AddressOf(const ProcessResult& page) {
    if (page.status != 0 || !trim(page.errors).empty()) {
        objlog.error("Error in[geteth0VirtualIp] => the status page is not whole: status {}: {}", page.status,
                     trim(page.errors));
        return "";
    }
    return eth0AddressIn(page.output);
}

std::string geteth0VirtualIp() {
    const std::string switchAddress = getswitchIPinfo({"global_getvar local_ip_v4"});
    if (!isValidIP(switchAddress)) {
        objlog.error("Error in[geteth0VirtualIp] => the switch did not tell its address: {}", switchAddress);
        return "";
    }
    const std::vector<std::string> argv{"w3m", "-dump", fmt::format("http://{}:8080/dialplan", switchAddress)};
    const std::optional<ProcessResult> page = runLogged("geteth0VirtualIp", argv);
    std::string address = page ? eth0AddressOf(*page) : "";
    objlog.info("Info Message : [geteth0VirtualIp] => Command Result => {} :=> {}", join(argv, " "), address);
    return address;
}

void setSnmpTrapData(const std::string& deviceAddress, const std::string& mode, const std::string& description,
                     const std::string& featurecode, const std::string& value) {
    objlog.debug("Send SNMP Trap Command Executing for extension/cos: {}", value);
    const std::vector<std::string> argv{
        systemPath("/usr/bin/send_snmp_traps"), deviceAddress, mode, description, value, featurecode};
    // The trap is sent only where the sender says so by its status.
    const std::optional<ProcessResult> sent = runLogged("setSnmpTrapData", argv);
    if (sent && sent->status == 0) {
        objlog.debug("Send SNMP Trap Command Executed Sucessfully for extension/cos: {}", value);
    } else {
        objlog.error("Error At setSnmpTrapData :{}{}", join(argv, " "),
                     sent ? fmt::format(" (status {}: {})", sent->status, trim(sent->errors)) : "");
    }
}

void sendIfAskedFor(const Row& answer, const std::string& description, const std::string& fallbackAddress) {
    const auto wanted = answer.integer("sendsnmptrap");
    const std::string value = answer.text("extcosvalue");
    const std::string featurecode = answer.text("_featurecode");
    const std::string mode = answer.text("_featuremode");
    const std::string address = answer.text("deviceip").empty() ? fallbackAddress : answer.text("deviceip");
    objlog.debug("Send Status of Snmp Trap :{}", wanted);
    objlog.debug("sendsnmptrap: {} extcosvalue:{} featurecode:{} featuremode:{} deviceip:{} extname:{}", wanted, value,
                 featurecode, mode, address, answer.text("extname"));
    if (wanted == 1) {
        setSnmpTrapData(address, mode, description, featurecode, value);
    } else {
        objlog.debug("Snmp Trap is not Configured for :{}", featurecode);
    }
}

void getSnmpTrapDetails(Sql& db, const FeatureChange& change, std::string_view number,
                        const std::string& fallbackAddress) {
    try {
        const bool inWorkingTime = equalsIgnoreCase(change.object, "extension") &&
                                   checkDateTimeVerification(db, number, std::chrono::system_clock::now(), "SNMP ");
        const std::string_view code = equalsIgnoreCase(change.featurecode, "intercom") ? "ic" : change.featurecode;
        for (const Row& answer : db.query("SELECT * FROM pbx.fn_getsnmptrapdetails($1, $2, $3, $4, $5)", change.object,
                                          number, code, change.on ? "1" : "0", inWorkingTime)) {
            sendIfAskedFor(answer, Featurecodelist(change.featurecode), fallbackAddress);
        }
    } catch (const std::exception& error) {
        objlog.error("Exception at getSnmpTrapDetails Error: {}", error.what());
    }
}

}  // namespace

void sendSnmpTraps(const FeatureChange& change, const std::vector<std::string>& numbers) {
    if (numbers.empty()) {
        return;
    }
    const std::string fallbackAddress = geteth0VirtualIp();
    Sql db = appConfig::getInstance().getDbConnection();
    for (const std::string& number : numbers) {
        getSnmpTrapDetails(db, change, number, fallbackAddress);
    }
}

}  // namespace trelvon
