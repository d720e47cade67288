#include "extension/ims.h"

#include <algorithm>

#include "core/app_config.h"
#include "core/checks.h"
#include "core/failure.h"
#include "core/local_services.h"

namespace trelvon {
namespace {

void removeRows(MySql& hss, SqlText table, std::string_view number) {
    try {
        if (hss.execute(SqlText::compose("DELETE FROM {} WHERE extension_number = ?", {table}), number) > 0) {
            objlog.debug("delete voilte:{} from {}", number, table.c_str());
        }
    } catch (const SqlError& error) {
        objlog.error("Exception at deletevolteExtenstion message:{} for ext:{}", error.what(), number);
        throw;
    }
}

void removeFromEveryTable(MySql& hss, std::string_view number) {
    objlog.debug("On dection volte vonr extension hss deletion process for ext:{}", number);
    for (const SqlText table : imsSubscriberTables) {
        removeRows(hss, table, number);
    }
}

}  // namespace

bool isImsSubtype(std::string_view subtype) {
    return isOneOf(subtype, {"volte", "vonr"});
}

bool hasImsKeys(const Row& row) {
    return !row.isNull("imsi");
}

void doUPdateHSSConnectionAction(std::string_view sipUser, std::string_view method) {
    try {
        HttpRequest request = requestAbout(sipUser, "http://127.0.0.1:8996/system/v2/extensions/updateHSS/");
        request.method = method;
        request.headers = {"Content-Type: application/json"};
        objlog.debug("executing url:{},method:{}", request.url, method);
        if (const long status = sendRequest(request).status; status != 200) {
            objlog.error("doUPdateHSSConnectionAction(a) for sip_user: {} responsecode:{}", sipUser, status);
        }
    } catch (const std::exception& error) {
        objlog.error("Exception at doUPdateHSSConnectionAction(b) for sip_user: {} error:{}", sipUser, error.what());
    }
}

namespace {

// After a commit of the removal that failed with its connection, on a new one.
bool isRemovedAfterLostCommit(std::string_view number) {
    try {
        MySql hss = appConfig::getInstance().getHssDBMysqlConnection();
        hss.execute("SET SESSION innodb_lock_wait_timeout = 15");
        Transaction transaction(hss);
        const bool stays = std::ranges::any_of(imsSubscriberTables, [&](SqlText table) {
            return hss.exists(
                SqlText::compose("SELECT 1 FROM {} WHERE extension_number = ? LIMIT 1 LOCK IN SHARE MODE", {table}),
                number);
        });
        transaction.commit();
        return !stays;
    } catch (const std::exception& error) {
        objlog.error("What the lost commit of the removal of the IMS subscriber of {} left cannot be known: {}", number,
                     error.what());
        return false;
    }
}

}  // namespace

void removeImsSubscriber(MySql& hss, std::string_view number) {
    bool committing = false;
    try {
        Transaction subscriber(hss);
        removeFromEveryTable(hss, number);
        committing = true;
        subscriber.commit();
    } catch (const ConnectionError&) {
        objlog.error("can't continue delete volte Extension due to missing mysql connection for ext:{}", number);
        throw;
    } catch (const std::exception& error) {
        if (!committing || !hss.isLost() || !isRemovedAfterLostCommit(number)) {
            throw;
        }
        objlog.error("The commit of the removal of the IMS subscriber of {} failed, but it had landed: {}", number,
                     error.what());
    }
}

void deletevolteExtenstion(MySql& hss, std::string_view number) {
    // Its failure stops nothing, so an IMS database that is away, or that an installation does not have, does not
    // make the command one to run again once that database answers.
    const ConnectionWatch optional(ConnectionWatch::Losses::kept);
    try {
        removeFromEveryTable(hss, number);
    } catch (const ConnectionError&) {
        objlog.debug("can't continue delete volte Extension due to missing mysql connection for ext:{}", number);
        return;
    } catch (const SqlError&) {
        // Logged; the tables after it keep their rows, and the service hears nothing.
        return;
    }
    doUPdateHSSConnectionAction(number, "DELETE");
}

}  // namespace trelvon
