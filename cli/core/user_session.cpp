#include "core/user_session.h"

#include <algorithm>

#include "core/command_log.h"
#include "core/directory_files.h"
#include "core/follow_ups.h"
#include "core/masking.h"
#include "core/numbers.h"
#include "core/switch_console.h"
#include "platform/process.h"
#include "platform/secrets.h"
#include "platform/text.h"

namespace trelvon {
namespace {

constexpr std::string_view unknownWordReply =
    "Invalid command use:"
    "extension,switch,code,conference,server,route,daymod,inboundcos,outboundcos,acd,codeblue,gateway,\n"
    "switchacd,denylist,group,autoattendant,gwinbound,cbr,nbh,dialcode,actioncode,alarmcode,alarm,accesscode,"
    "conferenceroom,node,\n"
    "oc,api,docketstatus,vip,mediagateway,uc,queue,dosamapping,vgcode,user,resourceserver,allowdenylist,phone,"
    "tenantcode,company,\n"
    "designation,department,pulsemaster,systemconfig,gwcustomdata,userrolemaster,rlu,useragent,autoattendantsms,ocdss,"
    "ocdir,acdsetting,\n"
    "phonebook,system,gatewaycontroller,rlufailovergateway,profilemapping,controlrlu,dnibasedrouting,membergroup,"
    "channelmatrix,channel,\n"
    "announcement,radionet,pbxacd,dss,usergroup,webmailuser,rsuext,emergencyconference,rateannounce,acd2agent,"
    "agentshift,accessright\n"
    "companydirectory,voicestream,vmgroup,groupconference";

// Larger bounds are left to the modules: some take ten-digit numbers, and the others have their own answer.
bool isvalidrange(const Words& words) {
    const Numbers numbers(words.orEmpty(2));
    return !(numbers.hasSmallBounds() && numbers.isTooWide());
}

const ObjectWord* findObjectWord(const DispatchTable& table, std::string_view word) {
    const auto found = std::ranges::find_if(table, [&](const ObjectWord& row) {
        return row.exactCase ? row.word == word : equalsIgnoreCase(row.word, word);
    });
    return found == table.end() ? nullptr : &*found;
}

const Verb* findVerb(const ObjectWord& objectWord, const Words& words) {
    const auto found = std::ranges::find_if(
        objectWord.verbs, [&](const Verb& verb) { return verb.word.empty() || words.is(1, verb.word); });
    return found == objectWord.verbs.end() ? nullptr : &*found;
}

std::string otherVerbReply(const ObjectWord& objectWord) {
    if (!objectWord.otherVerb.empty()) {
        return std::string(objectWord.otherVerb);
    }
    std::vector<std::string> verbs;
    for (const Verb& verb : objectWord.verbs) {
        verbs.emplace_back(verb.word);
    }
    return fmt::format("invalid crud command for '{}',use:'{}'", objectWord.word, join(verbs, "','"));
}

std::string enqueue(const Verb& verb, std::string_view line) {
    const bool waits = verb.queueing == Verb::Queueing::afterApproval;
    const std::string_view remarks = verb.queueing == Verb::Queueing::approves ? "apprcmd" : "";
    if (!cmdplacer(line, waits ? ExecutionState::awaitingApproval : ExecutionState::queued, remarks)) {
        return std::string(failedReply);
    }
    return waits ? "This command needs approval for executed\n" : "";
}

}  // namespace

userSession::userSession(const DispatchTable& objectWords, bool queued, std::string serverAddress)
    : objectWords_(objectWords), isTrelvon(queued), commandexecutedon_serverip(std::move(serverAddress)) {}

std::string userSession::cmdExecute_input(std::string_view line) const {
    if (line.empty()) {
        return "";
    }
    const HiddenInLogs hidden(secretsOf(line));
    const PeersOfACommand peers;
    sweepDirectoryAtNextWrite();
    const Words words = Words::splitAtBlanks(line);
    if (!isvalidrange(words)) {
        return std::string(rangeTooWideReply);
    }
    return replaceAll(interpret(words), queueMarker, "");
}

std::string userSession::interpret(const Words& words) const {
    std::string reply;
    if (const ObjectWord* objectWord = findObjectWord(objectWords_, words.orEmpty(0)); objectWord == nullptr) {
        reply = unknownWordReply;
    } else if (const Verb* verb = findVerb(*objectWord, words); verb == nullptr) {
        reply = otherVerbReply(*objectWord);
    } else {
        if (!isTrelvon) {
            prepareFollowUps(words);
        }
        reply = runVerb(*objectWord, *verb, words);
        if (isTrelvon && equalsIgnoreCase(reply, queueMarker)) {
            return enqueue(*verb, words.line());
        }
    }
    runFollowUps(words, commandexecutedon_serverip);
    return reply;
}

std::string userSession::runVerb(const ObjectWord& objectWord, const Verb& verb, const Words& words) const {
    if (isTrelvon && verb.queueing == Verb::Queueing::recordOnly) {
        cmdplacer(words.line(), ExecutionState::executed);
    }
    const bool quoted = verb.takesQuotedOperands != nullptr && verb.takesQuotedOperands(words);
    return verb.run(*objectWord.build(isTrelvon), quoted ? Words::splitAtQuotes(words.line()) : words);
}

}  // namespace trelvon
