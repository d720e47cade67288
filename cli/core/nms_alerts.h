#pragma once

#include <string>

namespace trelvon {

struct Alert {
    // A typed alert is raised with `nmsalert`, and its kind chooses its wording. An untyped one reports a command.
    bool typed;
    std::string kind;
    std::string subject;
    std::string detail;
    std::string text;
    std::string serverAddress;
};

// Posts the alert to the network management, once. The outcome is only logged.
void postAlertData(const Alert& alert);

}  // namespace trelvon
