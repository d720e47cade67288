#include "extension/stored_file.h"

#include "core/cipher.h"
#include "core/directory_files.h"
#include "platform/text.h"

namespace trelvon {

void writeFileFromRow(const Row& row, std::string_view domain) {
    xmlFile file{.extNum = row.text("extension"),
                 .userContext = row.text("callcontext"),
                 .accountCode = row.text("accountcode"),
                 .vmDiskQuota = row.text("vmdiskquota"),
                 .iscollaboration = row.flag("collaboration"),
                 .isappserver = appConfig::getInstance().getAppserver()};
    const std::string password = decryptContains(row.text("sip_password"));
    file.extPwd =
        file.iscollaboration && file.isappserver ? trim(password) : sipEncryptPassword(file.extNum, password, domain);

    const std::string kind = toLower(row.text("extension_type"));
    if (kind == "agent") {
        file.vmPwd = file.extNum;
    }
    if (kind == "siptrunk" && file.userContext.empty()) {
        file.userContext = "siptrunk";
    }
    file.createExtXml();
}

std::string mailboxPasswordOf(std::string_view number, std::string_view stored) {
    return std::string(stored.size() > number.size() && stored.starts_with(number) ? stored.substr(number.size())
                                                                                   : stored);
}

}  // namespace trelvon
