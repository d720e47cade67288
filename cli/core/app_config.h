#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/mysql.h"
#include "platform/properties.h"
#include "platform/sql.h"

namespace trelvon {

// The settings of this installation, read once for the life of the process, and the way to its databases.
class appConfig {
public:
    static const appConfig& getInstance();

    // The files as they are now, for the few settings that take effect without a restart. Both throw.
    static Properties readAppConfig();
    static Properties readCallServerManagerConfig();

    // Each connects when its first statement needs it.
    Sql getDbConnection() const;
    Sql gettavroAppsConnection() const;
    Sql getusersConnection() const;
    MySql getHssDBMysqlConnection() const;

    // These have no default: they throw while the setting is missing, and all but the first also while it is empty.
    std::string getExtPath() const;  // ends in "/"
    std::string getDefaultpin() const { return required("defaultpin"); }
    std::string getCipherpassphrase() const { return required("cipherpassphrase"); }
    std::string getDefaultuserpassword() const { return required("defaultuserpassword"); }

    std::optional<std::string> getSipPassword() const { return settings_.find("extsippassword"); }
    std::string getCallGroup() const { return settings_.get("extcallgroup"); }
    std::string getServerCode() const { return settings_.get("servercode", "s1"); }
    std::string getSbcip() const { return settings_.get("sbcip"); }
    std::string getDbmode() const { return filled("dbmode", "1"); }
    std::string getSyncsm() const { return filled("syncsm", "0"); }
    std::string getApiconnecttimeout() const { return filled("apiconnecttimeout", "1000"); }
    std::string getApireadtimeout() const { return filled("apireadtimeout", "1000"); }
    std::string getDefaultconferencepin() const { return filled("defaultconferencepin", "6284"); }
    std::string getRsuUser() const { return settings_.get("rsuuser"); }
    std::string getRsuPassword() const { return settings_.get("rsupassword"); }
    std::string getRsuKnownHosts() const { return settings_.get("rsuknownhosts"); }

    bool getAppserver() const { return says("appserver", "true"); }
    bool getVoipGateway() const { return says("voipgateway", "true"); }
    bool isSnmptrap() const { return says("sendsnmptrap", "true"); }
    bool getsingleprofile() const { return readable_ && !says("singleprofile", "0"); }
    bool isTrunkgateway() const { return readable_ && !says("trunkgateway", "false"); }

    // From /etc/default/tavro and callserver.manager.conf; empty when not set.
    std::string MCC;
    std::string MNC;
    std::string PASSKEY;
    std::string nmsapikey;
    std::string nmsAlertUrl;

    // From the system settings row. It costs a connection, so it is read when first asked for.
    bool clicommandalarm() const;

    // The line unit of a number, and a line unit's virtual address; empty when there is none.
    static std::string getRluCode(Sql& db, std::string_view number);
    static std::string getVirtualip(Sql& db, std::string_view rlucode);

private:
    appConfig();

    void readTavroFile();
    void getCallServerManagerConfig();

    std::string required(std::string_view key) const;
    std::string filled(std::string_view key, std::string_view whenMissingOrEmpty) const;
    bool says(std::string_view key, std::string_view word) const;

    Properties settings_;
    bool readable_ = false;
    mutable std::once_flag clicommandalarmRead_;
    mutable bool clicommandalarm_ = false;
};

}  // namespace trelvon
