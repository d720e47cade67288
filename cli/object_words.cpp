#include "object_words.h"

#include "callcentre/modules.h"
#include "conference/modules.h"
#include "core/own_words.h"
#include "cos/modules.h"
#include "directory/modules.h"
#include "extension/modules.h"
#include "frontends/modules.h"
#include "ivr/modules.h"
#include "trunks/modules.h"
#include "units/modules.h"
#include "users/modules.h"

namespace trelvon {
namespace {

using enum Verb::Queueing;

template <typename Module>
std::unique_ptr<baseClass> module(bool queued) {
    return std::make_unique<Module>(queued);
}

template <typename Module>
std::unique_ptr<baseClass> neverQueued(bool /*queued*/) {
    return std::make_unique<Module>(false);
}

template <typename Module>
std::string callMember(std::string (Module::*member)(const Words&), baseClass& module, const Words& words) {
    return (static_cast<Module&>(module).*member)(words);
}

template <auto member>
std::string call(baseClass& module, const Words& words) {
    return callMember(member, module, words);
}

constexpr Verb create{"create", call<&baseClass::create>};
constexpr Verb read{"read", call<&baseClass::read>};
constexpr Verb update{"update", call<&baseClass::update>};
constexpr Verb delete_{"delete", call<&baseClass::delete_>, afterApproval};
constexpr Verb add{"add", create.run};
constexpr Verb unfinishedUpdate{"update", underConstruction};

bool always(const Words& /*words*/) {
    return true;
}

bool unlessFiveWords(const Words& words) {
    return words.size() != 5;
}

constexpr Verb quoted(Verb verb, decltype(Verb::takesQuotedOperands) when = always) {
    verb.takesQuotedOperands = when;
    return verb;
}

const std::vector<Verb> crud{create, read, update, delete_};

std::vector<Verb> crudAnsweredBy(decltype(Verb::run) run) {
    return {{"create", run}, {"read", run}, {"update", run}, {"delete", run}};
}

}  // namespace

const DispatchTable& objectWords() {
    static const DispatchTable table{
        // Words without a module
        {.word = "pri", .build = module<Pri>, .verbs = crudAnsweredBy(call<&Pri::echo>), .exactCase = true},
        {.word = "server", .build = module<baseClass>, .verbs = crudAnsweredBy(underConstruction), .exactCase = true},
        {"route", module<baseClass>, crudAnsweredBy(underConstruction),
         "invalid crud command for 'route',use:'create','read','update','delete'\t"},
        {"nmsalert", module<NmsAlert>, {{"", call<&NmsAlert::acknowledge>}}},

        // The exchange as a whole
        {"api", module<ocApi>, {read, update}},
        {"switch", neverQueued<Switch>, crud},
        {"system",
         module<system>,
         {{"bookmark", call<&system::systemBookmark>, recordOnly},
          {"approval", call<&baseClass::create>, approves},
          {"applychanges", call<&system::systemApply_Changes>, recordOnly}}},

        // Extensions
        {"extension", module<extension>, crud},

        // Users, roles, tenants and organisation
        {"user", module<usersPwd>, crud},
        {"userrolemaster",
         module<UserRole>,
         {create, read, update},
         "invalid crud command for 'userrole',use:'create','read','update'"},
        {"usergroup", module<UserGroup>, crud},
        {"uc", module<Uc>, crud},
        {"vip", module<vipMaster>, crud},
        {"allowdenylist", module<allowDenyList>, {read, update}},
        {"group", neverQueued<group>, {read}},
        {"webmailuser", neverQueued<WebmailUser>, {create, read}},
        {"company", module<Company>, crud},
        {"department", module<Department>, crud},
        {"designation", module<Designation>, crud},
        {"tenantcode", module<TenantCode>, crud},

        // Class of service, numbering, feature codes and system settings
        {"accesscode", module<accesscode>, crud},
        {"actioncode", module<actioncodelist>, {create, read, delete_}},
        {"alarm",
         module<newalarm>,
         {create, read, unfinishedUpdate, delete_},
         "invalid crud command for ' ',use:'create','read','update','delete'"},
        {"code", module<code>, crud},
        {"denylist", module<denylist>, {add, read, delete_}},
        {"dialcode", module<dialcode>, {read, update}},
        {"dod", module<dod>, {read}},
        {"nbh", module<nbh>, {create, read, delete_}},
        {"outboundcos", module<outboundcos>, crud},
        {"phoneStatus", module<phoneStatus>, crud},
        {"pulsemaster", module<PulseMaster>, crud},
        {"systemconfig", module<SystemConfig>, {read, update}},

        // Trunk gateways and inbound routing
        {"gateway", module<gateway>, crud},
        {"gatewaycontroller", module<gatewaycontroller>, crud,
         "invalid crud command for 'gatewaycontroller',use:'create','read',update,'delete'"},
        {"gwinbound", module<inboundGateway>, crud},
        {"inboundcos", module<inboundcos>, crud},
        {"cosgroup", module<Groupwisecos>, crud, "invalid crud command for 'cosgroup',use:'create','update','delete'"},
        {"did", module<did>, {read}},
        {"dnibasedrouting", module<DniBasedRouting>, crud},
        {"cbr", module<cliBaseRouting>, {create, read, delete_}},

        // Remote units, media gateways and cluster nodes
        {"node", neverQueued<node>, crud},
        {"controlrlu", module<ControlRlu>, {create, read, delete_}},
        {"rlu", module<RLU>, {read}},
        {"rlufailovergateway", module<rlufailovergateway>, {create, read, delete_}},
        {"profilemapping", module<ProfileMapping>, {create, read, delete_}},
        {"wangateway", module<wangatewayinterface>, crud,
         "invalid crud command for 'wangateway',use:'create','update','delete'"},
        {"rsuext", module<RsuExt>, crud},
        {"gwcustomdata", module<GwcustomData>, crud},
        {"resourceserver", module<resourceServer>, crud},
        {"mediagateway", module<mediaGateway>, crud},

        // Call centre
        {"accessright", module<AccessRight>, crud},
        {"acd",
         module<acd>,
         {create, read, update, delete_, {"config", call<&acd::config>}, {"reload", call<&acd::reload>}}},
        {"acd2agent", module<Acd2Agent>, crud},
        {"acdsetting", module<Acdsetting>, crud},
        {"agentshift", module<AgentShift>, crud},
        {"dss", module<Dss>, crud},
        {"ocdir", module<Ocdir>, {quoted(create), quoted(update)}},
        {"ocdss", module<Ocdss>, {update, delete_}},
        {"pbxacd", module<PbxAcd>, crud},
        {"queue", module<queueMaster>, {create, read, update}},
        {"switchacd", module<switchacd>, crud},
        {"useragent", module<Agent>, crud},

        // Conferencing, paging and announcements
        {"conference", module<conference>, crud,
         "invalid crud command for conference use:'create','read','update','delete'"},
        {"conferenceroom", module<conferenceRoom>, crud},
        {"radionet", module<RadioNet>, crud},
        {"groupconference", module<GroupConference>, crud,
         "invalid crud command for 'groupconference',use:'create','update','delete'"},
        {"emergencyconference", module<EmergencyConference>, crud},
        {"announcement", module<Announcement>, crud},
        {"membergroup", module<MemberGroup>, {quoted(create, MemberGroup::hasQuotedOperands), read, update, delete_}},
        {"voicestream", module<VoiceStream>, crud,
         "invalid crud command for 'voicestream',use:'create','update','delete'"},
        {"rateannounce", module<RateAnnounce>, crud},
        {"codeblue", module<codeblue>, crud},

        // Auto attendant, voicemail groups and voice services
        {"alarmcode", module<alarm>, {create, read, unfinishedUpdate, delete_}},
        {"autoattendant", module<autoattendant>, crud},
        {"autoattendantsms", module<AutoattendantSms>, crud},
        {"daymod", module<daymod>, {create, read, update}},
        {"vgcode", module<voiceGuidance>, {create, read, delete_}},
        {"vmgroup", module<VmGroup>, crud, "invalid crud command for 'vmgroup',use:'create','update','delete'"},

        // Directories, phone books, operator console and channels
        {"channel", module<Channel>, crud},
        {"channelmatrix", module<ChannelMatrix>, crud},
        {"companydirectory",
         module<CompanyDirectory>,
         {quoted(create), quoted(update), quoted({"delete", delete_.run, plain})}},
        {"docketstatus", module<docketStatus>, crud},
        {"dosamapping", module<dosaMapping>, {add, read, delete_}},
        {"extgroupmaster", module<extgroupmaster>, crud},
        {"oc", module<operatorConsole>, crud},
        {"phone", module<phone>, {read}},
        {"phonebook",
         module<phonebook>,
         {quoted(create, unlessFiveWords), read, update, delete_},
         "invalid crud command for 'phonebook',use:'create','read',update,'delete'"},
    };
    return table;
}

}  // namespace trelvon
