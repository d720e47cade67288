#pragma once

#include <csignal>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/user_session.h"

// What the front ends share.
namespace trelvon {

// From the mode's file in /etc/zentrova/logproperties.
void startLogging(std::string_view propertyFile);

// These signals ask the process to stop (core/stopping.h) in place of ending it: the command at hand finishes its
// number and leaves the rest, and the front end ends after it.
void stopOnSignals(std::initializer_list<int> signals = {SIGTERM, SIGINT});

struct ListenerSettings {
    bool isCliservice = false;  // commands that change something are queued
    std::string tcploginuser;
    std::string tcploginpassword;
};

// For a mode that runs long: loads the shared objects that its commands may need, and says in the log and on the
// standard error, which reaches the journal, which of them cannot be loaded and why.
void loadWhatCommandsNeed();

// How the TCP server and the one-shot mode begin. Without app.config nothing is queued and nobody can log in.
ListenerSettings startListener();

// The reply to a line. A failure that a module lets escape is logged, and ends this command only.
std::string answer(const userSession& session, std::string_view line);
// The same, and both line and reply go to the log, without the line's secrets.
std::string answerAndLog(const userSession& session, std::string_view line);

}  // namespace trelvon
