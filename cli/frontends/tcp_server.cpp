#include <poll.h>

#include <condition_variable>
#include <csignal>
#include <iostream>
#include <mutex>
#include <thread>

#include "core/checks.h"
#include "core/stopping.h"
#include "frontends/common.h"
#include "frontends/greeting.h"
#include "frontends/modes.h"
#include "platform/crypto.h"
#include "platform/on_demand.h"
#include "platform/tcp.h"
#include "platform/text.h"

namespace trelvon {
namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t serverport = 9001;
constexpr auto acceptTimeout = 10s;
constexpr auto pauseAfterAccept = 2s;
constexpr int loginAttempts = 3;

std::optional<std::string> ask(TcpConnection& client, std::string_view question) {
    client.send(question);
    return client.readLine();
}

bool isLogin(const ListenerSettings& settings, std::string_view user, std::string_view password) {
    return !user.empty() && !password.empty() && equalsIgnoreCase(user, settings.tcploginuser) &&
           equalsInConstantTime(password, settings.tcploginpassword);
}

bool logIn(TcpConnection& client, const ListenerSettings& settings) {
    for (int tries = 0; tries < loginAttempts; ++tries) {
        const auto user = ask(client, "Enter User Name: \n");
        const auto password = user ? ask(client, "Enter secret password:\n") : std::nullopt;
        if (!password) {
            return false;
        }
        if (isLogin(settings, *user, *password)) {
            client.send(fmt::format("connected to {}\n", *user));
            return true;
        }
        client.send("Error: invalid userName and Password\n");
    }
    return false;
}

void answerCommands(TcpConnection& client, const userSession& session) {
    while (const auto line = client.readLine()) {
        // Once a stop is asked no command starts, not even one that had arrived before.
        if (askedToStop() || isOneOf(*line, {"bye", "/bye", "exit", "/exit"})) {
            return;
        }
        client.send(fmt::format("{}\n{}", answerAndLog(session, *line), cmdPrompt));
    }
}

void reportLostClient(const std::exception& error) {
    objlog.debug("Connection closed: {}", error.what());
    std::cerr << "Problem with Communication Server\n";
}

void serve(std::unique_ptr<TcpConnection> client, const DispatchTable& objectWords, const ListenerSettings& settings) {
    try {
        objlog.debug("Telnet new communication user connected..");
        client->send(greeting());
        if (logIn(*client, settings)) {
            answerCommands(*client, userSession(objectWords, settings.isCliservice));
        }
    } catch (const std::exception& error) {
        reportLostClient(error);
    }
}

// The sessions whose connections are open, so that a stopping server waits for the commands at hand.
class OpenSessions {
public:
    void start(std::unique_ptr<TcpConnection> client, const DispatchTable& objectWords,
               const ListenerSettings& settings) {
        {
            const std::lock_guard lock(mutex_);
            ++open_;
        }
        try {
            std::thread([this, client = std::move(client), &objectWords, settings]() mutable {
                serve(std::move(client), objectWords, settings);
                leave();
            }).detach();
        } catch (const std::system_error& error) {
            leave();
            reportLostClient(error);
        }
    }

    void awaitTheirEnd() {
        std::unique_lock lock(mutex_);
        ended_.wait(lock, [&] { return open_ == 0; });
    }

private:
    void leave() {
        const std::lock_guard lock(mutex_);
        --open_;
        // While holding the lock, so that this is not destroyed before the notice is given.
        ended_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable ended_;
    int open_ = 0;
};

// A stop ends it early.
void pauseUnlessStopping(std::chrono::milliseconds length) {
    pollfd notice{.fd = stopNotice(), .events = POLLIN};
    poll(&notice, 1, static_cast<int>(length.count()));
}

// Until asked to stop.
void acceptClients(const TcpListener& listener, OpenSessions& sessions, const DispatchTable& objectWords,
                   const ListenerSettings& settings) {
    try {
        while (!askedToStop()) {
            if (auto client = listener.accept(acceptTimeout)) {
                sessions.start(std::move(client), objectWords, settings);
            }
            pauseUnlessStopping(pauseAfterAccept);
        }
    } catch (const std::exception&) {
        objlog.error("Failed Socket listener");
        // Sessions may be running, so nothing that they use may be destroyed.
        std::quick_exit(1);
    }
}

}  // namespace

int runTcpServer(const DispatchTable& objectWords) {
    std::signal(SIGPIPE, SIG_IGN);
    stopOnSignals({SIGTERM, SIGINT, SIGHUP});
    const ListenerSettings settings = startListener();
    loadWhatCommandsNeed();
    OpenSessions sessions;
    try {
        const TcpListener listener(serverport, stopNotice());
        objlog.debug("Connection Socket Created");
        acceptClients(listener, sessions, objectWords, settings);
        std::cout << "Closing Server Connection Socket" << std::endl;
    } catch (const std::exception&) {
        objlog.error("Could not listen on port: {}.", serverport);
        return 1;
    }
    // Each session answers the command at hand, which leaves the rest of its numbers, and closes its connection.
    objlog.info("Stopping: no new clients, and each session ends after the command at hand");
    sessions.awaitTheirEnd();
    objlog.info("trelvon stopped");
    return 0;
}

}  // namespace trelvon
