#include "core/kit.h"
#include "core/service_classes.h"
#include "cos/modules.h"

namespace trelvon {
namespace {

using tables::outboundClasses;

constexpr KeyedTable tenantsById{"pbx.m_tenantmaster", "id"};

constexpr Cell cellsBeforeTenants[] = {
    {"%21s %5s\t | ", "isd:", "isd", shown::trueOrFalse},
    {"%21s %5s\t | ", "std:", "std", shown::trueOrFalse},
    {"%21s %5s\n", "local:", "loc", shown::trueOrFalse},
    {"%21s %5s\t | ", "ic:", "ic", shown::trueOrFalse},
    {"%21s %5s\t | ", "cpe:", "cpe", shown::trueOrFalse},
    {"%21s %5s\n", "cpg:", "cpg", shown::trueOrFalse},
    {"%21s %5s\t | ", "vmacs:", "vmacs", shown::trueOrFalse},
    {"%21s %5s\t | ", "sep:", "sep", shown::trueOrFalse},
    {"%21s %5s\n", "arb:", "arb", shown::trueOrFalse},
    {"%21s %5s\t | ", "cf:", "cf", shown::trueOrFalse},
    {"%21s %5s\t | ", "bgn:", "bgn", shown::trueOrFalse},
    {"%21s %5s\n", "ibe:", "ibe", shown::trueOrFalse},
    {"%21s %5s\t | ", "acdpickup:", "acdpickup", shown::trueOrFalse},
    {"%21s %5s\t | ", "parkconf:", "parkconf", shown::trueOrFalse},
    {"%21s %5s\n", "beepconf:", "conferencebeep", shown::trueOrFalse},
    {"%21s %5s\t | ", "t2txfr:", "trunktotrunktrfr", shown::trueOrFalse},
    {"%21s %5s\t |", "ExtTransfer:", "extensiontransfer", shown::trueOrFalse},
    {"%22s %5s\n ", "Confmoderator:", "isconferencemoderator", shown::trueOrFalse},
    {"%20s %5s\t |", "TrunkBargin:", "trunkbargin", shown::onOrOff},
    {"%22s %5s\t |", "Campon:", "campon", shown::flag("true", "false")},
    {"%22s %5s\n ", " overrideibedtmf:", "overrideibedtmf", shown::trueOrFalse},
    {"%20s %5s\t |", "callbackafterhold:", "allowcallbackafterhold", shown::onOrOff},
    {"%22s %4s\t |", "Secretary By Pass:", "secretarybypass", shown::onOrOff},
    {"%22s %5s\n", "Gateway:", "outboundgroupgw", shown::orElse("Not Defined")},
    {"%10s %5s\t |", "Restrict InternalCli:", "cliinternalblock", shown::onOrOff},
    {"%22s %4s\t |", "Restrict ExternalCli:", "cliexternalblock", shown::onOrOff},
    {"%22s %5s\n", " Rdl:", "rdl", shown::trueOrFalse},
    {"%21s %5s\t |", "Paging:", "paging", shown::onOrOff},
    {"%22s %4s\t |", "Whisper:", "whisper", shown::onOrOff},
    {"%22s %5s\n", "Allow Pa:", "allowpa"},
    {"%21s %5s \t | ", " allowbgm:", "allowbgm", shown::trueOrFalse},
    {"%21s %4s\t |", "Group Conference:", "gconfcall", shown::onOrOff},
    {"%22s %5s\n", "Allow Ec:", "allowemergencyconf"},
    {"%21s %5s\t |", "Drop Call:", "dropcall", shown::onOrOff},
    {"%22s %5s\t |", "cb:", "cb", shown::trueOrFalse},
};

constexpr Cell cellsAfterTenants[] = {
    {"%21s %5s\t |", " Tac:", "tac", shown::trueOrFalse},
    {"%22s %5s\t | ", " extensionservice:", "allowextensionservice", shown::trueOrFalse},
    {"%21s %5s\n ", "Cos Group:", "cosgroup"},
    {"%20s %5s\t |", " longtalkbeep:", "longtalkbeep", shown::trueOrFalse},
    {"%22s %5s\t |", " callpark:", "callpark", shown::trueOrFalse},
    {"%21s %5s\n", " cliforwardontransfer:", "cliforwardontransfer", shown::smallOnOrOff},
    {"%21s %5s\t |", " trunkfailover:", "trunkfailover", shown::trueOrFalse},
    {"%22s %4s\t |", " transferrecall:", "transferrecall", shown::trueOrFalse},
    {"%22s %5s\n ", "Snmp Trap:", "snmptrapenabledon"},
    {"%20s %5s\t |", " forceddnd:", "forceddnd", shown::trueOrFalse},
    {"%22s %4s\t |", " manualdnd:", "manualdnd", shown::trueOrFalse},
    {"%22s %5s\n ", " callforwardexternal:", "callforwardexternal", shown::trueOrFalse},
    {"%20s %5s\t | ", "ard:", "ard", shown::trueOrFalse},
};

// The first id that is no number ends the look-up; the codes found until then are shown.
std::string getAllowtenantCode(Sql& db, std::string_view code, std::string_view ids) {
    std::vector<std::string> tenantCodes;
    attempt({.log = fmt::format("Finally error getAllowtenantCode for {} message:", code)}, [&] {
        for (const std::string& id : split(ids, ',')) {
            if (const auto tenantCode = tenantsById.get(db, toInt(id), "code")) {
                tenantCodes.push_back(*tenantCode);
            }
        }
        return "";
    });
    return join(tenantCodes, ",");
}

std::string reportOf(Sql& db, std::string_view code, const Row& row) {
    return fmt::format("{0:*<39} CLASS OF SERVICE :{1} {0:*<41}\n", "", code) + report(cellsBeforeTenants, row) +
           aligned("%22s %5s\n", "Allow Tenant:", getAllowtenantCode(db, code, row.text("allowtenant"))) +
           report(cellsAfterTenants, row) + fmt::format("\n \n{0:*<47}END{0:*<55}\n", "");
}

}  // namespace

std::string outboundcos::create(const Words& words) {
    if (words.size() < 3) {
        return "invalid command use outboundcos create 'cosnum'";
    }
    return change(createCosFailure(words[2]), [&](Sql& db) { return createCos(db, outboundClasses, words[2]); });
}

std::string outboundcos::read(const Words& words) {
    if (words.size() < 3) {
        return "invalid command use outboundcos read 'cosnum/all'";
    }
    if (isAll(words[2])) {
        return show({.log = "Error readallCos for message:", .reply = readallCosFailureReply},
                    [](Sql& db) { return readallCos(db, outboundClasses, "No Outbound Class of service exist\n"); });
    }
    return show(readCosFailure(words[2]), [&](Sql& db) {
        return readCos(db, outboundClasses, words[2], [&](const Row& row) { return reportOf(db, words[2], row); });
    });
}

std::string outboundcos::delete_(const Words& words) {
    if (words.size() < 3) {
        return "invalid command use outboundcos delete 'costype'";
    }
    return change(deleteCosFailure(words[2]), [&](Sql& db) { return deleteCos(db, outboundClasses, words[2]); });
}

}  // namespace trelvon
