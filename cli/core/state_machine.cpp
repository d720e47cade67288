#include "core/state_machine.h"

#include <future>
#include <mutex>
#include <vector>

#include "core/failure.h"
#include "core/local_services.h"

namespace trelvon {
namespace {

std::mutex notificationsLock;

// Dropping one of these joins its thread. The list is made after the configuration, so that it goes before it.
std::vector<std::future<void>>& notifications() {
    static std::vector<std::future<void>> started;
    return started;
}

bool updateExtensionapi(std::string_view number) {
    try {
        const HttpResponse response = sendRequest(requestAbout(number, "http://127.0.0.1:8989/updateExtension/"));
        if (response.status == 200) {
            objlog.debug("extensionupdateapi responsecode:{}", response.status);
            return true;
        }
        objlog.error("extensionupdateapi responsecode:{}", response.status);
    } catch (const std::exception& error) {
        objlog.error("Exception at extensionupdateapi error:{}", error.what());
    }
    return false;
}

void notify(const std::string& number, const std::string& maskedCommand) {
    if (updateExtensionapi(number)) {
        objlog.debug(" State Machine Updated for Command :{}", maskedCommand);
    } else {
        objlog.error("Error in Updating State Machine:{}", maskedCommand);
    }
}

bool hasEnded(const std::future<void>& notification) {
    return notification.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

void notifyStateMachine(std::string number, std::string maskedCommand) {
    const std::lock_guard lock(notificationsLock);
    std::erase_if(notifications(), hasEnded);
    notifications().push_back(std::async(std::launch::async, notify, std::move(number), std::move(maskedCommand)));
}

void awaitNotifications() {
    const std::lock_guard lock(notificationsLock);
    notifications().clear();
}

}  // namespace trelvon
