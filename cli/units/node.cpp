#include "core/kit.h"
#include "units/modules.h"

namespace trelvon {
namespace {

constexpr KeyedTable nodes{"pbx.m_nodeconfiguration", "nodeid", "true", "$1::integer"};
// No two nodes have one address.
constexpr SqlText nodeAddresses = "pbx.m_nodeconfiguration.nodeip";

constexpr char updateUsage[] =
    "error-node command use: node update 'nodeid' managementip 'ip-address'\n"
    "or node update 'nodeid' name 'node-name'\n"
    "or node update 'nodeid' isprimary 'on'/'off'\n"
    "or node update 'nodeid' ipaddress 'ip-address'\n"
    "or node update 'nodeid' netmask 'netmask-address'\n"
    "or node update 'nodeid' network 'network-address'\n"
    "or node update 'nodeid' broadcast 'broadcast-address'\n"
    "or node update 'nodeid' gateway 'gateway-address'\n"
    "or node update 'nodeid' dnsserver 'server-address'\n"
    "or node update 'nodeid' virtualip 'ip-address'\n"
    "or node update 'nodeid' rlu 'rlu-code'\n"
    "or node update 'nodeid' rlufailover 'failover-gateway code/reset'\n"
    "or node update 'nodeid' hagroup 'value (numeric only)'\n";

constexpr Check address{isValidIP, "IP : {value} is not a valid ip address for {option}", Check::onExecution};

constexpr Option options[] = {
    {"managementip", "nodeip", address},
    {"name", "nodename"},
    {"ipaddress", "ipaddress", address},
    {"netmask", "netmask", address},
    {"network", "network", address},
    {"broadcast", "broadcast", address},
    {"gateway", "gateway", address},
    {"dnsserver", "dnsserver"},
    {"virtualip", "vertualip", address},
    {"rlu", "rlucode"},
    {"hagroup", "hagroup"},
};

constexpr Cell cells[] = {
    {"%10s %5s\n", "Node Id: ", "nodeid", shown::number},
    {"%20s %15s\t |", "Node Name:", "nodename"},
    {"%20s %15s\t |", "Management Ip:", "nodeip"},
    {"%20s %15s\n", "Server Code:", "servercode"},
    {"%20s %15s\t |", "Ip Address:", "ipaddress"},
    {"%20s %15s\t |", "Net Mask:", "netmask"},
    {"%20s %15s\n", "IsPrimary:", "isprimary", shown::capitalOnOrOff},
    {"%20s %15s\t |", "BroadCast:", "broadcast"},
    {"%20s %15s\t |", "Gateway:", "gateway"},
    {"%20s %15s\n", "RLU Code:", "rlucode"},
    {"%20s %15s\t |", "Virtual Ip:", "vertualip"},
    {"%20s %15s\t |", "DNS Server:", "dnsserver"},
    {"%20s %15s\n", "Network:", "network"},
    {"%20s %15s\t |", "Control Server:", "ctrlwithcurrentserver", shown::flag("Yes", "No")},
    {"%20s %15s\t |", "HA Group:", "hagroup", shown::number},
    {"%20s %15s\n\n", "Rlu Failover:", "failovergateway"},
};

std::string nodeCreate(Sql& db, std::string_view id, std::string_view ip, std::string_view name) {
    const int number = toInt(id);
    const CheckLock record(db, nodes, id);
    const CheckLock address(db, nodeAddresses, ip);
    if (db.exists("SELECT 1 FROM pbx.m_nodeconfiguration WHERE nodeid = $1 OR nodeip = $2", number, ip)) {
        return fmt::format("node record for nodeid : {} or for nodeip : {} already exists\n", id, ip);
    }
    if (!isValidIP(ip)) {
        return fmt::format("invalid nodeip :{} with nodeid :{}\n\n", ip, id);
    }
    db.execute("INSERT INTO pbx.m_nodeconfiguration (nodeid, nodeip, nodename) VALUES ($1, $2, $3)", number, ip, name);
    return fmt::format("node with nodeip :{} having nodeid :{} defined\n\n", ip, id);
}

std::string nodeRead(Sql& db, std::string_view id) {
    const Rows rows =
        isAll(id) ? db.query("SELECT * FROM pbx.m_nodeconfiguration ORDER BY nodeid") : nodes.rows(db, id);
    std::string text = rows.empty() ? "No Node details exists" : "";
    for (std::size_t index = 0; index < rows.size(); ++index) {
        text += fmt::format("{}- {}", index + 1, report(cells, rows[index]));
    }
    return text + '\n';
}

// The caller holds the address's lock, from this check to its write.
bool anotherNodeHas(Sql& db, int number, std::string_view ip) {
    return db.exists("SELECT 1 FROM pbx.m_nodeconfiguration WHERE nodeid <> $1 AND nodeip = $2", number, ip);
}

std::string nodeUpdate(Sql& db, std::string_view id, std::string_view optionWord, std::string_view value) {
    const int number = toInt(id);
    const Option* option = findWord(options, optionWord, Case::exact);
    if (!option) {
        return "Error invalid command";
    }
    if (const auto refusal = option->refusalOnExecution(db, value)) {
        return *refusal;
    }
    std::optional<CheckLock> address;
    if (option->word == "managementip") {
        address.emplace(db, nodeAddresses, value);
    }
    const bool taken = option->word == "managementip" && anotherNodeHas(db, number, value);
    if (taken || !option->store(db, nodes, number, value)) {
        return "Error at node update\n";
    }
    return fmt::format("{} : {} updated successfully for node id : {}\n", optionWord, value, id);
}

std::string nodePrimaryUpdate(Sql& db, std::string_view id, std::string_view value) {
    if (!isOnOrOff(value)) {
        return "error-node command use: node update 'nodeid'  isprimary 'on'/'off'";
    }
    const int number = toInt(id);
    // No two nodes are made primary at once.
    const CheckLock primary(db, "pbx.m_nodeconfiguration.isprimary", "");
    if (isOn(value)) {
        if (const auto primary = db.value("SELECT nodeid FROM pbx.m_nodeconfiguration WHERE isprimary")) {
            return fmt::format("nodeid :{} already set to primary\n", *primary);
        }
    }
    if (!nodes.set(db, number, "isprimary", isOn(value))) {
        return "\n";
    }
    return fmt::format("isprimary updated as :{} for nodeid :{}\n", value, id);
}

std::vector<std::string> knownGateways(Sql& db, std::string_view codes) {
    std::vector<std::string> known;
    for (const std::string& code : split(codes, ',')) {
        known.insert(known.end(), tables::gateways.rows(db, code).size(), code);
    }
    return known;
}

std::string nodeRluFailoverUpdate(Sql& db, std::string_view id, std::string_view value) {
    const auto updated = [&](std::string_view list) {
        return fmt::format("rlufailover ->{} updated successfully at node= {}\n", list, id);
    };
    if (!nodes.has(db, id)) {
        return fmt::format("node= {} does not exists\n", id);
    }
    if (isReset(value)) {
        return nodes.set(db, id, "failovergateway", "") ? updated(value) : "\n";
    }
    const auto known = knownGateways(db, value);
    if (known.empty()) {
        return fmt::format("gateway code -> {} does not exists\n", value);
    }
    const std::string list = join(known, ",");
    return nodes.set(db, id, "failovergateway", list) ? updated(list) : "Error at node rlufailover update\n";
}

std::string nodeDelete(Sql& db, std::string_view id) {
    const int number = toInt(id);
    if (!nodes.has(db, number)) {
        return fmt::format("no node exists for nodeid :{}\n", id);
    }
    return nodes.remove(db, number) ? fmt::format("node deleted for nodeid :{}\n", id) : "\n";
}

// Throws for a whole number beyond 32 bits.
std::optional<std::string> haGroupRefusal(std::string_view value) {
    if (!isNumeric(value)) {
        return "node update 'nodeid' hagroup 'value (numeric only)'\n";
    }
    if (toInt(value) < 0) {
        return "hagroup must be a positive number \n";
    }
    return std::nullopt;
}

Failure failureAt(std::string_view workerName) {
    return {.log = fmt::format("Exception at {} Error:", workerName), .reply = "\n"};
}

}  // namespace

std::string node::create(const Words& words) {
    if (words.size() < 5) {
        return "error-node command use: node create 'nodeid' 'nodeip' 'name'";
    }
    return change(failureAt("nodeCreate"), [&](Sql& db) { return nodeCreate(db, words[2], words[3], words[4]); });
}

std::string node::read(const Words& words) {
    if (words.size() < 3) {
        return "error-node command use: node read 'all/nodeid'";
    }
    return show(failureAt("nodeRead"), [&](Sql& db) { return nodeRead(db, words[2]); });
}

std::string node::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    if (words.is(3, "isprimary")) {
        return change(failureAt("nodeUpdate"), [&](Sql& db) { return nodePrimaryUpdate(db, words[2], words[4]); });
    }
    if (words.is(3, "rlufailover")) {
        return change(failureAt("nodeRluFailoverUpdate"),
                      [&](Sql& db) { return nodeRluFailoverUpdate(db, words[2], words[4]); });
    }
    return attempt({.log = "Exception at update Error:"}, [&] {
        if (const auto refusal = words.is(3, "hagroup") ? haGroupRefusal(words[4]) : std::nullopt) {
            return *refusal;
        }
        return change(failureAt("nodeUpdate"), [&](Sql& db) { return nodeUpdate(db, words[2], words[3], words[4]); });
    });
}

std::string node::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-node command use: node delete 'nodeid'";
    }
    return change(failureAt("nodeDelete"), [&](Sql& db) { return nodeDelete(db, words[2]); });
}

}  // namespace trelvon
