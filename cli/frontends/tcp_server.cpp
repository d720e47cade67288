#include <csignal>
#include <iostream>
#include <thread>

#include "core/checks.h"
#include "frontends/common.h"
#include "frontends/greeting.h"
#include "frontends/modes.h"
#include "platform/crypto.h"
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
        if (isOneOf(*line, {"bye", "/bye", "exit", "/exit"})) {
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

void startSession(std::unique_ptr<TcpConnection> client, const DispatchTable& objectWords,
                  const ListenerSettings& settings) {
    try {
        std::thread(serve, std::move(client), std::cref(objectWords), settings).detach();
    } catch (const std::system_error& error) {
        reportLostClient(error);
    }
}

[[noreturn]] void acceptClients(const TcpListener& listener, const DispatchTable& objectWords,
                                const ListenerSettings& settings) {
    try {
        for (;;) {
            if (auto client = listener.accept(acceptTimeout)) {
                startSession(std::move(client), objectWords, settings);
            }
            std::this_thread::sleep_for(pauseAfterAccept);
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
    const ListenerSettings settings = startListener();
    try {
        const TcpListener listener(serverport);
        objlog.debug("Connection Socket Created");
        acceptClients(listener, objectWords, settings);
    } catch (const std::exception&) {
        objlog.error("Could not listen on port: {}.", serverport);
        return 1;
    }
}

}  // namespace trelvon
