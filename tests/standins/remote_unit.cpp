// A remote line unit: an SSH server on 127.0.0.1 with one account and a tiny shell, for one client at a time.
//
//   remote_unit PORT HOST-KEY-FILE USER PASSWORD KNOWN-HOSTS-FILE [GREETING-DELAY]
//
// Port 0 takes a free port. The host key is made when its file is absent, the line that makes a client trust the unit
// is written to KNOWN-HOSTS-FILE, and then "ready" is printed. The shell greets with "Remote unit\r\nunit> ", and
// answers a line with its echo and "\r\nOK\r\nunit> "; "exit" hangs up. Each line is recorded as "ssh LINE" in
// $TRELVON_ROOT/var/log/calls. GREETING-DELAY, in milliseconds, makes the shell greet that much later; "never" makes
// it a shell that takes lines and prints nothing, as a unit whose own shell hangs; "mute", one that greets at once and
// then answers no line, as a unit whose commands hang.

#include <libssh/libssh.h>
#include <libssh/server.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace {

struct Account {
    std::string user;
    std::string password;
};

void require(bool succeeded, const std::string& failure) {
    if (!succeeded) {
        std::cerr << "remote_unit: " << failure << '\n';
        std::_Exit(1);
    }
}

ssh_key loadHostKey(const char* path) {
    ssh_key key = nullptr;
    if (std::filesystem::exists(path)) {
        require(ssh_pki_import_privkey_file(path, nullptr, nullptr, nullptr, &key) == SSH_OK, "unreadable host key");
    } else {
        require(ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &key) == SSH_OK &&
                    ssh_pki_export_privkey_file(key, nullptr, nullptr, nullptr, path) == SSH_OK,
                "cannot make a host key");
    }
    return key;
}

void writeKnownHosts(const char* path, ssh_bind listener, ssh_key key) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(ssh_bind_get_fd(listener), reinterpret_cast<sockaddr*>(&address), &size);
    const int port = ntohs(address.sin_port);
    char* publicKey = nullptr;
    require(ssh_pki_export_pubkey_base64(key, &publicKey) == SSH_OK, "cannot export the host key");
    std::ofstream file(path);
    file << (port == 22 ? "127.0.0.1" : "[127.0.0.1]:" + std::to_string(port)) << ' '
         << ssh_key_type_to_char(ssh_key_type(key)) << ' ' << publicKey << std::endl;
    require(file.good(), std::string("cannot write ") + path);
    ssh_string_free_char(publicKey);
}

bool isLogin(ssh_message message, const Account& account) {
// The replacement is a table of callbacks, which is more than this needs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return ssh_message_subtype(message) == SSH_AUTH_METHOD_PASSWORD && account.user == ssh_message_auth_user(message) &&
           account.password == ssh_message_auth_password(message);
#pragma GCC diagnostic pop
}

// The channel on which the client, once logged in, asked for a shell; none when it left before that.
ssh_channel awaitShell(ssh_session session, const Account& account) {
    ssh_set_auth_methods(session, SSH_AUTH_METHOD_PASSWORD);
    bool loggedIn = false;
    ssh_channel channel = nullptr;
    while (ssh_message message = ssh_message_get(session)) {
        const int type = ssh_message_type(message);
        const int subtype = ssh_message_subtype(message);
        const bool shell = type == SSH_REQUEST_CHANNEL && subtype == SSH_CHANNEL_REQUEST_SHELL;
        if (type == SSH_REQUEST_AUTH && isLogin(message, account)) {
            loggedIn = true;
            ssh_message_auth_reply_success(message, 0);
        } else if (loggedIn && type == SSH_REQUEST_CHANNEL_OPEN && subtype == SSH_CHANNEL_SESSION) {
            channel = ssh_message_channel_request_open_reply_accept(message);
        } else if (shell || (type == SSH_REQUEST_CHANNEL && subtype == SSH_CHANNEL_REQUEST_PTY)) {
            ssh_message_channel_request_reply_success(message);
        } else {
            ssh_message_reply_default(message);
        }
        ssh_message_free(message);
        if (shell) {
            return channel;
        }
    }
    return nullptr;
}

void record(const std::string& command) {
    if (const char* root = std::getenv("TRELVON_ROOT")) {
        std::ofstream(std::string(root) + "/var/log/calls", std::ios::app) << "ssh " + command + '\n';
    }
}

// Greets after the delay; with none, never prints. A mute shell answers no line.
void runShell(ssh_channel channel, std::optional<std::chrono::milliseconds> greetingDelay, bool mute) {
    const auto print = [&](const std::string& text) {
        if (greetingDelay) {
            ssh_channel_write(channel, text.data(), text.size());
        }
    };
    if (greetingDelay) {
        std::this_thread::sleep_for(*greetingDelay);
    }
    print("Remote unit\r\nunit> ");
    if (mute) {
        greetingDelay.reset();
    }
    std::string line;
    for (char typed = 0; ssh_channel_read(channel, &typed, 1, 0) == 1;) {
        if (typed != '\r' && typed != '\n') {
            line += typed;
            continue;
        }
        record(line);
        if (line == "exit") {
            break;
        }
        print(line + "\r\nOK\r\nunit> ");
        line.clear();
    }
    ssh_channel_close(channel);
}

}  // namespace

int main(int argc, char** argv) {
    require(argc == 6 || argc == 7,
            "usage: remote_unit PORT HOST-KEY-FILE USER PASSWORD KNOWN-HOSTS-FILE [GREETING-DELAY]");
    const unsigned port = std::stoul(argv[1]);
    std::optional<std::chrono::milliseconds> greetingDelay(0);
    const bool mute = argc == 7 && std::string(argv[6]) == "mute";
    if (argc == 7 && !mute) {
        greetingDelay = std::string(argv[6]) == "never" ? std::nullopt
                                                        : std::optional(std::chrono::milliseconds(std::stoul(argv[6])));
    }
    const Account account{argv[3], argv[4]};
    ssh_key hostKey = loadHostKey(argv[2]);

    ssh_bind listener = ssh_bind_new();
    const bool readServerConfiguration = false;
    ssh_bind_options_set(listener, SSH_BIND_OPTIONS_PROCESS_CONFIG, &readServerConfiguration);
    ssh_bind_options_set(listener, SSH_BIND_OPTIONS_BINDADDR, "127.0.0.1");
    ssh_bind_options_set(listener, SSH_BIND_OPTIONS_BINDPORT, &port);
    ssh_bind_options_set(listener, SSH_BIND_OPTIONS_IMPORT_KEY, hostKey);
    const bool listening = ssh_bind_listen(listener) == SSH_OK;
    require(listening, ssh_get_error(listener));
    writeKnownHosts(argv[5], listener, hostKey);
    std::cout << "ready" << std::endl;

    for (;;) {
        ssh_session session = ssh_new();
        if (ssh_bind_accept(listener, session) == SSH_OK && ssh_handle_key_exchange(session) == SSH_OK) {
            if (ssh_channel channel = awaitShell(session, account)) {
                runShell(channel, greetingDelay, mute);
            }
        }
        ssh_disconnect(session);
        ssh_free(session);
    }
}
