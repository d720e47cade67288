#pragma once

#include <set>
#include <string>

namespace trelvon {

// One command's peers, on the thread that runs it, while this lives: a peer that did not answer within its limit is
// not waited for again by the same command, not by the next number of a range, nor by a confirmation or a take-back.
// What one call of a peer is given to do stands whole: a remote unit counts as silent only after a call's own waits.
// Its later calls fail at once, as a peer that cannot be reached does, so that a command waits that long once.
// runProgram asks it for programs, Database for database servers, sendRequest for HTTP services and SshShell for
// remote units, and DirectoryLock for the folders that it locks.
class PeersOfACommand {
public:
    PeersOfACommand();
    PeersOfACommand(const PeersOfACommand&) = delete;
    PeersOfACommand& operator=(const PeersOfACommand&) = delete;
    ~PeersOfACommand();

    // The peers of the command that this thread runs now; nothing outside a command.
    static PeersOfACommand* current();

    // The programs, as argv[0] named them, that ran out of time.
    std::set<std::string> programsOutOfTime;
    // The databases, by their address, whose server did not answer within its limit: a connect that ran out of time,
    // or a statement whose answer did not come in time and broke the connection.
    std::set<std::string> silentDatabases;
    // The HTTP services, as scheme, host and port, whose request ran out of a time-out.
    std::set<std::string> silentServices;
    // The remote units, as host and port, whose SSH login ran out of time, or that answered nothing in a whole shell
    // in which a prompt or a line ran out of time: a call's own waits all stand, as its Part gives them.
    std::set<std::string> silentUnits;
    // The folders whose lock another process held for as long as a write waits: any account that may read one may lock
    // it, and a range would otherwise wait that long for each number.
    std::set<std::string> heldFolders;

private:
    PeersOfACommand* outer_;
};

}  // namespace trelvon
