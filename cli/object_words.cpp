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

        // Users, roles, tenants and organisation
        {"company", module<Company>, crud},
        {"department", module<Department>, crud},

        // Class of service, numbering, feature codes and system settings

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

        // Conferencing, paging and announcements
        {"conference", module<conference>, crud,
         "invalid crud command for conference use:'create','read','update','delete'"},

        // Auto attendant, voicemail groups and voice services
        {"alarmcode", module<alarm>, {create, read, {"update", underConstruction}, delete_}},
        {"autoattendant", module<autoattendant>, crud},
        {"autoattendantsms", module<AutoattendantSms>, crud},
        {"daymod", module<daymod>, {create, read, update}},
        {"vgcode", module<voiceGuidance>, {create, read, delete_}},
        {"vmgroup", module<VmGroup>, crud, "invalid crud command for 'vmgroup',use:'create','update','delete'"},

        // Directories, phone books, operator console and channels
    };
    return table;
}

}  // namespace trelvon
