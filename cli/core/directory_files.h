#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/app_config.h"

// The switch's directory user files, one for each number. Nothing here tells the switch to reload.
namespace trelvon {

// Throws for a number that could leave the directory, and while extcreationpath is not set.
std::string directoryFilePath(std::string_view number);

// For a number that could leave the directory these two answer false; other failures throw.
bool hasDirectoryFile(std::string_view number);
// False when there was none. An empty extcreationpath stands for "/", from which nothing is ever removed.
bool removeDirectoryFile(std::string_view number);
// The same, for a removal that may have to be taken back: the content of the file removed, if there was one.
std::optional<std::string> takeDirectoryFile(std::string_view number);
// Writes the content that takeDirectoryFile gave back into the number's file. Throws when it cannot.
void putDirectoryFileBack(std::string_view number, std::string_view content);

// The next write of the directory in this thread first removes the temporary files of writers that were killed
// halfway. The interpreter calls this as each command begins.
void sweepDirectoryAtNextWrite();

// False for a value with a control character, or with something that the switch's preprocessor would act on.
// The writer and the edits refuse such a value.
bool fitsDirectoryFile(std::string_view value);

// xmlFile{.extNum = number, .extPwd = hash}.createExtXml()
struct xmlFile {
    std::string extNum;
    // The SIP A1 hash; with both flags set, the password itself.
    std::string extPwd;
    std::string vmPwd = "user-choose";
    std::string callGroup = appConfig::getInstance().getCallGroup();
    // When empty, these three stand for "default", the number and "0".
    std::string userContext;
    std::string accountCode;
    std::string vmDiskQuota;
    bool iscollaboration = false;
    bool isappserver = false;

    // Writes the whole file. Throws when it cannot, and then leaves an older file as it was.
    void createExtXml() const;
};

// Each edit trims its value, and answers whether the file now holds it. A failure is logged.

// The variable "accountcode" or "user_context"; the value "reset" stands for that of a new file.
bool updateGeneralXmlFile(std::string_view number, std::string_view name, std::string_view value);
// The domain is that of sipDomain().
bool updateSipPassword(std::string_view number, std::string_view password, std::string_view domain);
bool updateVmdiskquota(std::string_view number, std::string_view quota);

}  // namespace trelvon
