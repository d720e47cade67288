#include "core/kit.h"
#include "core/service_classes.h"
#include "cos/modules.h"

namespace trelvon {
namespace {

using tables::outboundClasses;

constexpr char updateUsage[] =
    "invalid command use outboundcos update 'costype' 'service' 'on/off'\n"
    "or outboundcos update 'costype' gateway 'gateway-group/reset'\n"
    "or outboundcos update 'costype' exttransfer 'on/off'\n"
    "or outboundcos update 'costype' restrictinternalcli 'on/off'\n"
    "or outboundcos update 'costype' restrictexternalcli 'on/off'\n"
    "or outboundcos update 'costype' secretarybypass 'on/off'\n"
    "or outboundcos update 'costype' trunkbargin 'on/off'\n"
    "or outboundcos update 'costype' campon 'on/off'\n"
    "or outboundcos update 'costype' callbackafterhold 'on/off'\n"
    "or outboundcos update 'costype' allowpa '(pa number/multiple number comma seperated)/reset'\n"
    "or outboundcos update 'costype' allowec '(ec number/multiple number comma seperated)/reset'\n"
    "or outboundcos update 'costype' paging 'on/off'\n"
    "or outboundcos update 'costype' allowtenant 'value/reset'\n"
    "or outboundcos update 'costype' whisper 'on/off'\n"
    "or outboundcos update 'costype' groupconference 'on/off'\n"
    "or outboundcos update 'costype' dropcall 'on/off'\n"
    "or outboundcos update 'costype' snmptrap '(feature code/multiple feature code comma seperated(isd,std,local,ic,cpe,cpg,bgn,ibe)/reset'\n"
    "or outboundcos update 'costype' cosgroup '(cosgroup code/multiple number comma seperated)/reset'\n"
    "or outboundcos update 'costype' cliforwardontransfer 'on/off'\n"
    "or outboundcos update 'costype' overrideibedtmf 'on/off'\n"
    "or outboundcos update 'costype' rdl 'on/off'\n"
    "or outboundcos update 'costype' tac 'on/off'\n"
    "or outboundcos update 'costype' extensionservice 'on/off'\n"
    "or outboundcos update 'costype' longtalkbeep 'on/off'\n"
    "or outboundcos update 'costype' callpark 'on/off'\n"
    "or outboundcos update 'costype' trunkfailover 'on/off'\n"
    "or outboundcos update 'costype' transferrecall 'on/off'\n"
    "or outboundcos update 'costype' allowbgm 'on/off'\n"
    "or outboundcos update 'costype' forcednd 'on/off'\n"
    "or outboundcos update 'costype' manualdnd 'on/off'\n"
    "or outboundcos update 'costype' callforwardexternal 'on/off'\n"
    "or outboundcos update 'costype' ard 'on/off'\n"
    "or outboundcos update 'costype' cb 'on/off'\n";

constexpr char invalidService[] =
    "Error-Invalid service : List of valid services for outboundcos update :\n\t isd , local , ic , std , cpe , cpg ,"
    " arb , vmacs , vm , sep , cf , bgn , ibe , acdpickup , parkconf , beepconf ,\n\t t2txfr , exttransfer ,"
    " confmoderator  gateway , allowpa , allowec , paging,allowtenant,whisper,snmptrap, cliforwardontransfer,"
    " overrideibedtmf,rdl,tac,extensionservice,longtalkbeep,callpark,trunkfailover,transferrecall,allowbgm,forcednd,"
    "manualdnd,callforwardexternal,ard,cb";

constexpr char trapFeatures[] = "isd,std,local,ic,cpe,cpg,bgn,ibe";

constexpr Check switchWord{isOnOrOff, "invalid command use outboundcos update 'costype' {option} 'on/off'"};

constexpr Option options[] = {
    {"isd", "isd", as::onOff, switchWord},
    {"std", "std", as::onOff, switchWord},
    {"local", "loc", as::onOff, switchWord},
    {"ic", "ic", as::onOff, switchWord},
    {"cpe", "cpe", as::onOff, switchWord},
    {"cpg", "cpg", as::onOff, switchWord},
    {"vmacs", "vmacs", as::onOff, switchWord},
    {"vm", "vm", as::onOff},
    {"sep", "sep", as::onOff, switchWord},
    {"arb", "arb", as::onOff, switchWord},
    {"cf", "cf", as::onOff, switchWord},
    {"bgn", "bgn", as::onOff, switchWord},
    {"ibe", "ibe", as::onOff, switchWord},
    {"acdpickup", "acdpickup", as::onOff, switchWord},
    {"parkconf", "parkconf", as::onOff, switchWord},
    {"beepconf", "conferencebeep", as::onOff, switchWord},
    {"t2txfr", "trunktotrunktrfr", as::onOff, switchWord},
    {"exttransfer", "extensiontransfer", as::onOff, switchWord},
    {"confmoderator", "isconferencemoderator", as::onOff},
    {"restrictinternalcli", "cliinternalblock", as::onOff, switchWord},
    {"restrictexternalcli", "cliexternalblock", as::onOff, switchWord},
    {"secretarybypass", "secretarybypass", as::onOff, switchWord},
    {"trunkbargin", "trunkbargin", as::onOff, switchWord},
    {"campon", "campon", as::onOff, switchWord},
    {"callbackafterhold", "allowcallbackafterhold", as::onOff, switchWord},
    {"paging", "paging", as::onOff, switchWord},
    {"cliforwardontransfer", "cliforwardontransfer", as::onOff, switchWord},
    {"whisper", "whisper", as::onOff, switchWord},
    {"groupconference", "gconfcall", as::onOff, switchWord},
    {"dropcall", "dropcall", as::onOff, switchWord},
    {"overrideibedtmf", "overrideibedtmf", as::onOff, switchWord},
    {"rdl", "rdl", as::onOff, switchWord},
    {"tac", "tac", as::onOff, switchWord},
    {"extensionservice", "allowextensionservice", as::onOff, switchWord},
    {"longtalkbeep", "longtalkbeep", as::onOff, switchWord},
    {"callpark", "callpark", as::onOff, switchWord},
    {"trunkfailover", "trunkfailover", as::onOff, switchWord},
    {"transferrecall", "transferrecall", as::onOff, switchWord},
    {"allowbgm", "allowbgm", as::onOff, switchWord},
    {"forcednd", "forceddnd", as::onOff, switchWord},
    {"manualdnd", "manualdnd", as::onOff, switchWord},
    {"callforwardexternal", "callforwardexternal", as::onOff, switchWord},
    {"ard", "ard", as::onOff, switchWord},
    {"cb", "cb", as::onOff, switchWord},
    {"gateway", "outboundgroupgw", resetsToNull},
};

// A list that names other records. Items that name none are left out.
struct ListOption {
    std::string_view word;
    CosList list;
    SqlText lookUp;  // what is stored for the item $1
    std::string_view whyRefused;
    std::string_view workerName;
};

constexpr ListOption listOptions[] = {
    {"allowpa",
     {"allowpa", "pa"},
     "SELECT extension FROM pbx.extensions WHERE extension_type = 'pa' AND extension = $1",
     ", should be of extension_type = pa",
     "updateCosPa"},
    {"allowec",
     {"allowemergencyconf", "ec"},
     "SELECT extension FROM pbx.extensions WHERE extension_type = 'ec' AND extension = $1",
     ", should be of extension_type = ec",
     "updateCosEc"},
    {"allowtenant",
     {"allowtenant", "allowtenant "},
     "SELECT id FROM pbx.m_tenantmaster WHERE code = $1",
     "as code does not exits in tenant master",
     "updateCosAllowTenant"},
    {"cosgroup",
     {"cosgroup", "cosgroup"},
     "SELECT cosgroup FROM pbx.cosgroup WHERE cosgroup = $1",
     "as code does not exits in cos group",
     "updateCoscosgroup"},
};

std::string updateCos(Sql& db, const Option& option, const Words& words) {
    const bool changed = option.store(db, outboundClasses, words[2], words[4]);
    return changed ? cosUpdated(words[2], words[3], words[4]) : cosNotUpdated(words[2], words[3], words[4]);
}

std::string updateCosList(Sql& db, const ListOption& option, std::string_view code, std::string_view value) {
    if (isReset(value)) {
        return option.list.reset(db, outboundClasses, code);
    }
    std::vector<std::string> items;
    for (const std::string& piece : split(value, ',')) {
        const auto found = db.column(option.lookUp, piece);
        items.insert(items.end(), found.begin(), found.end());
    }
    if (items.empty()) {
        return fmt::format("Could not update {} for value = ({}){}\n", option.word, value, option.whyRefused);
    }
    return option.list.store(db, outboundClasses, code, join(items, ","));
}

Failure listFailure(std::string_view workerName) {
    return {.log = fmt::format("Exception at {} Error: ", workerName), .reply = "\n"};
}

}  // namespace

std::string outboundcos::update(const Words& words) {
    if (words.size() < 5) {
        return updateUsage;
    }
    // The usage text's placeholder, typed as it stands.
    if (words.is(3, "service") && !isOnOrOff(words[4])) {
        return "invalid command use outboundcos update 'costype' 'service' 'on/off'";
    }
    if (words.is(3, "snmptrap")) {
        return change(listFailure("updateCosSnmpTrap"), [&](Sql& db) {
            return updateCosSnmpTrap(db, outboundClasses, words[2], words[4], trapFeatures);
        });
    }
    if (const ListOption* list = findWord(listOptions, words[3])) {
        return change(listFailure(list->workerName),
                      [&](Sql& db) { return updateCosList(db, *list, words[2], words[4]); });
    }
    const Option* option = findWord(options, words[3]);
    if (const auto refusal = option ? option->refusalBeforeQueueing(words[4]) : std::nullopt) {
        return *refusal;
    }
    return change(updateCosFailure(words[2], words[3], words[4]),
                  [&](Sql& db) { return option ? updateCos(db, *option, words) : invalidService; });
}

}  // namespace trelvon
