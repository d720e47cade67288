#include "core/app_config.h"

#include "platform/files.h"
#include "platform/log.h"
#include "platform/text.h"

namespace trelvon {
namespace {

const Logger configLog("appConfig");

Sql postgres(std::string url, std::string user, std::string password) {
    return Sql(
        {.url = std::move(url),
         .user = std::move(user),
         .password = std::move(password),
         .onConnectionError = [](const std::string& reason) { configLog.error("ConnectionError: {}", reason); }});
}

std::string lookUp(Sql& db, SqlText statement, std::string_view key, std::string_view failureLog) {
    try {
        return db.value(statement, key).value_or("");
    } catch (const SqlError& error) {
        configLog.error("{}{}", failureLog, error.what());
        return "";
    }
}

}  // namespace

const appConfig& appConfig::getInstance() {
    static const appConfig instance;
    return instance;
}

Properties appConfig::readAppConfig() {
    return Properties::load(systemPath("/etc/zentrova/conf/app.config"));
}

Properties appConfig::readCallServerManagerConfig() {
    return Properties::load(systemPath("/etc/zentrovacom/callserver.manager.conf"));
}

appConfig::appConfig() {
    try {
        settings_ = readAppConfig();
        readable_ = true;
    } catch (const std::exception& error) {
        configLog.error("error in readconfig eror:{}", error.what());
    }
    readTavroFile();
    getCallServerManagerConfig();
}

void appConfig::readTavroFile() {
    try {
        const auto file = Properties::load(systemPath("/etc/default/tavro"));
        MNC = file.get("MNC");
        MCC = file.get("MCC");
        PASSKEY = file.get("PASS-TYPE");
        nmsapikey = file.get("CLUSTER-KEY");
    } catch (const std::exception& error) {
        configLog.error("error in reading tavrofile error:{}", error.what());
    }
}

void appConfig::getCallServerManagerConfig() {
    try {
        nmsAlertUrl = readCallServerManagerConfig().get("nmsalertapiurl");
    } catch (const std::exception& error) {
        configLog.error("error in callServerManagerConfig to read config file{}", error.what());
    }
}

Sql appConfig::getDbConnection() const {
    return postgres(settings_.get("jdbcUrl"), settings_.get("jdbcuser"), settings_.get("jdbcpassword"));
}

Sql appConfig::gettavroAppsConnection() const {
    return postgres(settings_.get("tavroappsurl"), settings_.get("tavroappsuser"), settings_.get("tavroappspassword"));
}

// Here and below, a file that could not be read must not send commands to whatever answers at the default address.
Sql appConfig::getusersConnection() const {
    return postgres(readable_ ? filled("userUrl", "jdbc:postgresql://127.0.0.1:5432/users") : "",
                    filled("usersuser", "postgres"), settings_.get("userspassword"));
}

MySql appConfig::getHssDBMysqlConnection() const {
    const std::string url = readable_ ? settings_.get("hssdburl", "jdbc:mysql://127.0.0.1:3306/hss_db") : "";
    const auto logFailure = [url](const std::string& reason) {
        configLog.error("Exception at Create getHssDBMysqlConnection() mysqlstring:{} Error:{}", url, reason);
    };
    return MySql({.url = url,
                  .user = settings_.get("hssdbuser"),
                  .password = settings_.get("hssdbpassword"),
                  .onConnectionError = logFailure});
}

std::string appConfig::getExtPath() const {
    const auto path = settings_.find("extcreationpath");
    if (!path) {
        throw std::runtime_error("extcreationpath is not set in app.config");
    }
    return path->ends_with('/') ? *path : *path + '/';
}

bool appConfig::clicommandalarm() const {
    std::call_once(clicommandalarmRead_, [this] {
        try {
            const Rows rows = getDbConnection().query("SELECT clicommandalarm FROM pbx.m_systemconfigs");
            clicommandalarm_ = !rows.empty() && rows.back().flag("clicommandalarm");
        } catch (const std::exception& error) {
            configLog.error("error in reading getSystemConfigData error:{}", error.what());
        }
    });
    return clicommandalarm_;
}

std::string appConfig::getRluCode(Sql& db, std::string_view number) {
    return lookUp(db, "SELECT rlucode FROM pbx.extensions WHERE extension = $1", number,
                  "Exception in rlucode at appConfig : ");
}

std::string appConfig::getVirtualip(Sql& db, std::string_view rlucode) {
    if (rlucode.empty()) {
        return "";
    }
    return lookUp(db, "SELECT virtualip FROM pbx.m_control_rluserver WHERE rlucode = $1", rlucode,
                  "Exception in virtualip at appConfig : ");
}

std::string appConfig::required(std::string_view key) const {
    std::string value = settings_.get(key);
    if (value.empty()) {
        throw std::runtime_error(std::string(key) + " is not set in app.config");
    }
    return value;
}

std::string appConfig::filled(std::string_view key, std::string_view whenMissingOrEmpty) const {
    const std::string value = settings_.get(key);
    return value.empty() ? std::string(whenMissingOrEmpty) : value;
}

bool appConfig::says(std::string_view key, std::string_view word) const {
    return equalsIgnoreCase(settings_.get(key), word);
}

}  // namespace trelvon
