#include "callcentre/common.h"
#include "callcentre/modules.h"

namespace trelvon {
namespace {

using callcentre::queues;

constexpr std::string_view listHeading = "List Of Available Queue: \n\n";

std::string transferMode(std::string_view stored) {
    return stored == "0" ? "Ring" : "Answer";
}

std::string nbhMode(std::string_view stored) {
    return stored == "0" ? "HangUp" : "Transfer";
}

constexpr Cell cells[] = {
    {"%10s %5s\n", "Queue Description: ", "description"},
    {"%15s %7s\t|", "System Name: ", "systemname"},
    {"%15s %10s\t|", "Extension  : ", "extension"},
    {"%15s %10s\n", "Disposition Url: ", "dispositionurl"},
    {"%15s %7s\t|", "Dialactive: ", "dialingactive", shown::capitalOnOrOff},
    {"%15s %10s\t|", "TranferMode: ", "transfermode", {.whenNull = "0", .rewrite = transferMode}},
    {"%16s %s", "Day-Time:", "fromtime", shown::orElse("~")},
    {"%s%s\n", "-", "totime", shown::orElse("~")},
    {"%15s %7s\t|", "Record : ", "record", shown::capitalOnOrOff},
    {"%15s %10s\t|", "Pace Ratio: ", "paceratio", shown::orElse("null")},
    {"%17s %s\n", "Moh: ", "moh_sound"},
    {"%15s %7s\t|", "MaxWaitTime: ", "max_wait_time", shown::number},
    {"%14s %10s\t|", "CallerId:", "clidialout"},
    {"%17s %5s\n", "Strategy: ", "strategy"},
    {"%14s %7s\t|", "Tier Rules:", "tier_rules_apply", shown::capitalOnOrOff},
    {"%15s %10s\t|", "TierWait(Sec): ", "tier_rule_wait_second", shown::number},
    {"%17s %12s\n", "Working Day: ", "workingdays"},
    {"%14s %7s\t|", "Allow Pickup:", "allowpickupcall", shown::capitalOnOrOff},
    {"%15s %10s\t|", "Nbh Transfer: ", "dialoutnum"},
    {"%s %s\n", "TierNoagent Nowait: ", "tier_rule_no_agent_no_wait", shown::capitalOnOrOff},
    {"%15s %s|", "Nbh Mode: ", "nbhcall_mode", {.whenNull = "0", .rewrite = nbhMode}},
    {"%s %10s\t|", "TimeBaseScore: ", "time_base_score"},
    {"%s %5s\n", "MaxWaitTime NoAgent: ", "max_wait_time_with_no_agent", shown::number},
    {"%s %7s\t|", "NbhHangUpcall:", "isdialingnbh", shown::capitalOnOrOff},
    {"%s %7s\t|", "Abd ResumeAllow: ", "abandoned_resume_allowed", shown::capitalOnOrOff},
    {"%s %5s\n", "Discard AbandoneddAfter: ", "discard_abandoned_after", shown::number},
    {"%15s %7s\t|", "CallWaitTime: ", "callattendwaittime", shown::number},
    {"%s %8s\t|", "Rbt ringtoAgent:", "rbtonagenttrying", shown::capitalOnOrOff},
    {"%s %s\n", "MaxWaitTime NoAgent TimeReached: ", "max_wait_time_with_no_agent_time_reached", shown::number},
    {"%14s %5s\n", "Send Sms:", "sendsms", shown::onOrOff},
    {"%15s %5s\n", "Text Sms: ", "smstext"},
    {"%15s %5s\n", "Play Position: ", "isplayposition", shown::onOrOff},
    {"%15s %5s\n", "Queue Message: ", "queuemessage"},
    {"%15s %5s\n", "Nbh Message: ", "nbhmessage"},
    {"%15s %5s\n", "No Agent Message: ", "noagentmessage"},
    {"%15s %5s\n", "Greeting Message: ", "greetingmessage"},
    {"%15s %5s\n", "callback Message: ", "callbackmessage"},
    {"%15s %5s\n", "Nowait noIdleAgent: ", "nowait_noidleagent", shown::onOrOff},
    {"%15s %5s\n", "Third Party Url: ", "thirdpartyurl"},
    {"%15s %5s\n", "GatewayCode : ", "gatewayid", shown::number},
    {"%15s %5s", "QueueType : ", "queue_type"},
};

std::string queueCreate(Sql& apps, std::string_view name, std::string_view description) {
    const CheckLock record(apps, queues, name);
    if (queues.has(apps, name)) {
        return fmt::format("queue: {} already exists\n", name);
    }
    const auto inserted =
        apps.execute("INSERT INTO callcenter.m_queue (systemname, description) VALUES ($1, $2)", name, description);
    return inserted > 0 ? fmt::format("queue: {} created successfully\n", name) : "\n";
}

std::string queueRead(Sql& apps, std::string_view name) {
    constexpr SqlText all = "SELECT systemname FROM callcenter.m_queue ORDER BY id";
    constexpr SqlText one =
        "SELECT *, concat_ws(',', CASE WHEN dsun <> 0 THEN 1 END, CASE WHEN dmon <> 0 THEN 2 END,"
        " CASE WHEN dtue <> 0 THEN 3 END, CASE WHEN dwed <> 0 THEN 4 END, CASE WHEN dthu <> 0 THEN 5 END,"
        " CASE WHEN dfri <> 0 THEN 6 END, CASE WHEN dsat <> 0 THEN 7 END) AS workingdays"
        " FROM callcenter.m_queue WHERE systemname = $1";
    const Rows rows = isAll(name) ? apps.query(all) : apps.query(one, name);
    if (rows.empty()) {
        return fmt::format("Queue Id: {} details does not exists\n", name);
    }
    return (isAll(name) ? listing({.entry = "%5s) %4s", .heading = listHeading}, rows) : report(cells, rows)) + '\n';
}

}  // namespace

std::string queueMaster::create(const Words& words) {
    if (words.size() < 4) {
        return "error-queue command use: queue create 'id' 'queue name'";
    }
    return change(On::apps, {.log = "Exception queueCreate() Error:", .reply = "\n"},
                  [&](Sql& apps) { return queueCreate(apps, words[2], words[3]); });
}

std::string queueMaster::read(const Words& words) {
    if (words.size() < 3) {
        return "error-queue command use: queue read 'id'";
    }
    const Failure failure{.log = "Exception queueRead() Error:",
                          .reply = fmt::format("{}\n", isAll(words[2]) ? listHeading : "")};
    return show(On::apps, failure, [&](Sql& apps) { return queueRead(apps, words[2]); });
}

}  // namespace trelvon
