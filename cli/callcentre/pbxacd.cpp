#include <pugixml.hpp>

#include "callcentre/common.h"
#include "callcentre/modules.h"
#include "core/cipher.h"
#include "core/directory_files.h"
#include "core/lost_commits.h"
#include "core/switch_console.h"
#include "core/working_hours.h"
#include "extension/kinds.h"
#include "extension/removal.h"

namespace trelvon {
namespace {

using namespace callcentre;

constexpr Cell cells[] = {
    {"%21s %10s\t |  ", "Queue:", "data"},
    {"%15s %10s\n", "NbhMessage:", "wavfilename"},
    {"%21s %10s\t |  ", "Failover:", "failover"},
    {"%15s %10s\n", "NbhApp:", "nonworkingapp"},
    {"%21s %10s\t |  ", "Max waitTime:", "timeoutinsecond", shown::number},
    {"%15s %10s\n", " NbhData:", "nonworkingdata"},
    {"%21s %10s\t |  ", "Rec:", "record", shown::onOrOff},
    {"%15s %10s\n", "Vm:", "voicemail", shown::onOrOff},
    {"%21s %10s\n", "Strategy:", "strategy"},
    {"%22s %10s\n", "WellCome Greeting: ", "welcomegreeting"},
};

std::string failureLogFor(std::string_view number) {
    return fmt::format("Exception at pbxAcdCreate for[{}] Error Message:", number);
}

std::string notCreated(std::string_view number) {
    return fmt::format("Issue at creating pbxacd for : {}\n", number);
}

void writeDirectoryFile(const std::string& number, std::string_view domain) {
    const auto password = appConfig::getInstance().getSipPassword();
    if (!password) {
        throw std::runtime_error("extsippassword is not set");
    }
    xmlFile{.extNum = number, .extPwd = sipEncryptPassword(number, *password, domain)}.createExtXml();
}

void writeMissingFile(const std::string& number, std::string_view domain) {
    if (!hasDirectoryFile(number)) {
        writeDirectoryFile(number, domain);
    }
}

// Creating a FIFO ACD number again brings back a file that has gone missing.
std::string refuseAndRestore(const std::string& number, std::string_view kind, std::string_view domain) {
    std::string reply = fmt::format("Ext: {} Type: {} already in use\n", number, kind);
    return attempt({.log = failureLogFor(number), .reply = reply}, [&] {
        if (equalsIgnoreCase(kind, "pbxacd")) {
            writeMissingFile(number, domain);
        }
        return reply;
    });
}

std::string pbxAcdCreate(Sql& db, const std::string& number, std::string_view domain) {
    NumberClaim claim(db, number);
    if (const auto& kind = claim.inUseAs()) {
        return refuseAndRestore(number, *kind, domain);
    }
    if (!insertNumber(db, number, "pbxacd")) {
        return notCreated(number);
    }
    // The file is a working SIP login, so it comes last and does not outlive a commit that failed, unless the commit
    // had landed all the same or that cannot be known.
    writeDirectoryFile(number, domain);
    commitNewNumber(claim, db, number, [&](const StoredNumber& now) {
        if (!heldBy(now).file) {
            removeDirectoryFile(number);
        }
    });
    return fmt::format("pbxacd = {} created\n", number);
}

std::string pbxAcdDelete(Sql& db, std::string_view number) {
    NumberTransaction transaction(db, number);
    if (!removeNumberOfKind(db, fifoAcds, number)) {
        // The file of a number that has no row any more is a login that nothing else would remove.
        if (!kindOf(db, number)) {
            removeDirectoryFile(number);
        }
        return fmt::format("Issue at pbxacd = {0} delete. Check if pbxacd = {0} exists or not\n", number);
    }
    removeDirectoryFile(number);
    // The file is gone, so the delete finishes. One whose commit did not land is made again as far as the number is as
    // the delete found it: its rows go again, and so does the file, which a command meanwhile may have written again. A
    // number made meanwhile of another kind keeps its routing row and its file. One that the server refused left the
    // pbxacd whole but for its file and its IMS subscriber, which come back where no command has made them since.
    const auto removeAgain = [&](Sql& again) {
        if (removeNumberOfKind(again, fifoAcds, number) || !kindOf(again, number)) {
            tables::routingRows.remove(again, number);
            removeDirectoryFile(number);
        }
    };
    const auto putBackFile = [&] {
        const std::string domain = sipDomain();
        if (domain.empty()) {
            throw std::runtime_error(std::string(noSipDomainReply));
        }
        writeMissingFile(std::string(number), domain);
    };
    commitNumberDelete(transaction, db, fifoAcds, number, removeAgain, putBackFile);
    return fmt::format("pbxacd = {} deleted\n", number);
}

// The members of a FIFO queue, joined by commas.
std::string xmlRead(std::string_view queue) {
    pugi::xml_document document;
    if (const auto parsed = document.load_string(fromSwitchRead({"fifo list {}", queue}).value_or("").c_str());
        !parsed) {
        objlog.error("Exception at XmlRead: {}", parsed.description());
        return "";
    }
    const pugi::xpath_query textContent("string(.)");
    std::string memberList;
    for (const pugi::xpath_node& member : document.select_nodes("//member")) {
        memberList +=
            (memberList.empty() ? "" : ",") + trim(replaceAll(textContent.evaluate_string(member), "user/", ""));
    }
    return memberList;
}

std::string memberLines(std::string_view queue) {
    const std::string memberList = queue.empty() ? "" : xmlRead(queue);
    if (memberList.empty()) {
        return "       No Members found   \n";
    }
    std::string lines;
    int count = 0;
    for (const std::string& member : split(replaceAll(memberList, "|", ","), ',')) {
        lines += aligned("%10s) %10s\n", ++count, trim(member));
    }
    return lines;
}

std::string pbxAcdList(Sql& db) {
    return listing({.entry = "%5s) %11s", .heading = "List of PbxAcd: \n\n", .whenEmpty = "No pbxAcd exists"},
                   fifoAcds.keys(db)) +
           '\n';
}

std::string pbxAcdRead(Sql& db, std::string_view number) {
    const Rows rows = fifoAcds.rows(db, number);
    if (rows.empty()) {
        return fmt::format("pbxAcd : {} does not exist\n", number);
    }
    const char* mode = checkDateTimeVerification(db, number) ? "Day" : "Night";
    return aligned("%21s %10s\t |  %14s %10s\n", "PbxAcd:", number, "Mode:", mode) + report(cells, rows.back()) +
           "========================= List Of Available Members =========================\n\n" +
           memberLines(rows.back().text("data")) + '\n' + std::string(76, '=') + "\n\n";
}

}  // namespace

std::string PbxAcd::create(const Words& words) {
    if (words.size() < 3) {
        return "error-pbxacd command use: pbxacd create 'acdnum'";
    }
    const Numbers numbers(words[2]);
    if (numbers.isMalformed()) {
        return badRange;
    }
    return change({.log = "Exception at Create Error: "}, [&](Sql& db) {
        const std::string domain = sipDomain();
        std::string replies = numbers.each([&](const std::string& number) {
            if (domain.empty()) {
                objlog.error("{}", noSipDomainReply);
                return std::string(noSipDomainReply);
            }
            return attemptConnected(db, {.log = failureLogFor(number), .reply = notCreated(number)},
                                    [&] { return pbxAcdCreate(db, number, domain); });
        });
        reloadUnlessGateway();
        return replies;
    });
}

std::string PbxAcd::read(const Words& words) {
    if (words.size() < 3) {
        return "error-pbxacd command use: pbxacd read 'acdnum/all'\n";
    }
    const Failure failure{.log = failureLogFor(words[2]), .reply = "\n", .verbLog = "Exception at Read Error: "};
    return show(failure, [&](Sql& db) { return isAll(words[2]) ? pbxAcdList(db) : pbxAcdRead(db, words[2]); });
}

std::string PbxAcd::delete_(const Words& words) {
    if (words.size() < 3) {
        return "error-pbxacd command use: pbxacd delete 'acdnum'\n";
    }
    const Numbers numbers(words[2]);
    if (numbers.isMalformed()) {
        return badRange;
    }
    return change({.log = "Exception at update Error: "}, [&](Sql& db) {
        std::string replies = numbers.each([&](const std::string& number) {
            return attemptConnected(db, {.log = "Exception at pbxAcdDelete Error: ", .reply = "\n"},
                                    [&] { return pbxAcdDelete(db, number); });
        });
        reloadUnlessGateway();
        return replies;
    });
}

}  // namespace trelvon
