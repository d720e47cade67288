#include "platform/http.h"

#include "platform/json.h"
#include "platform/process.h"
#include "support.h"

#include <fmt/core.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <csignal>
#include <future>

namespace trelvon {
namespace {

using namespace std::chrono_literals;

constexpr const char* created = "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok";

// Answers the first bytes of one client, and keeps all that it sends until it hangs up.
class Server {
public:
    explicit Server(const std::string& answer, const std::string& certificate = "", const std::string& key = "")
        : received_(std::async(std::launch::async, [=, this] { return serve(answer, certificate, key); })) {}
    ~Server() { shutdown(listener_.socket.get(), SHUT_RDWR); }

    std::string host() const { return fmt::format("127.0.0.1:{}", listener_.port); }
    std::string received() { return received_.get(); }

private:
    std::string serve(const std::string& answer, const std::string& certificate, const std::string& key) const {
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);

        BIO* stream = BIO_new_socket(accept(listener_.socket.get(), nullptr, nullptr), BIO_CLOSE);
        if (!certificate.empty()) {
            SSL_CTX* context = SSL_CTX_new(TLS_server_method());
            SSL_CTX_use_certificate_file(context, certificate.c_str(), SSL_FILETYPE_PEM);
            SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM);
            stream = BIO_push(BIO_new_ssl(context, 0), stream);
            SSL_CTX_free(context);
        }
        std::string request;
        char block[4096];
        for (int size = 0; (size = BIO_read(stream, block, sizeof block)) > 0; request.append(block, size)) {
            if (request.empty()) {
                BIO_write(stream, answer.data(), static_cast<int>(answer.size()));
            }
        }
        BIO_free_all(stream);
        return request;
    }

    Listener listener_;
    std::future<std::string> received_;
};

TEST(Http, SendsTheRequestAsGivenAndPastAnyProxy) {
    const ScopedVariable proxy("http_proxy", "http://127.0.0.1:1");
    const ScopedVariable exempt("no_proxy", "other.example");
    const std::pair<HttpRequest, const char*> cases[] = {
        {{.method = "DELETE"}, "\r\n"},
        {{.method = "PUT"}, "Content-Length: 0\r\n\r\n"},
        {{.method = "POST", .headers = {"Content-Type: application/json"}, .body = "{}"},
         "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}"},
    };
    for (auto [request, rest] : cases) {
        Server server(created);
        request.url = "http://" + server.host() + "/a/" + encodePathSegment("*1-+._/?#% é");
        const HttpResponse response = sendRequest(request);
        EXPECT_EQ(response.status, 201);
        EXPECT_EQ(response.body, "ok");
        EXPECT_EQ(server.received(),
                  fmt::format("{} /a/*1-+._%2F%3F%23%25%20%C3%A9 HTTP/1.1\r\nHost: {}\r\nAccept: */*\r\n{}",
                              request.method, server.host(), rest));
    }
}

TEST(Http, IsBoundedInTimeAndSize) {
    const Server silent("");
    EXPECT_THAT([&] { sendRequest({.url = "http://" + silent.host(), .readTimeout = 50ms}); }, failsWith("timed out"));

    const Listener noHandshake;
    const HttpRequest secure{.url = fmt::format("https://127.0.0.1:{}", noHandshake.port), .connectTimeout = 50ms};
    EXPECT_THAT([&] { sendRequest(secure); }, failsWith("time"));

    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 9999999\r\n\r\n";
    const Server stalling(head);
    EXPECT_EQ(sendRequest({.url = "http://" + stalling.host(), .readTimeout = 1s}).status, 200);
    const Server flooding(head + std::string(2 << 20, 'x'));
    EXPECT_EQ(sendRequest({.url = "http://" + flooding.host()}).body.size(), 1U << 20);
}

TEST(Http, AServiceThatRanOutOfTimeIsNotAskedAgainInTheSameCommand) {
    const Listener silent;
    const std::string service = fmt::format("http://127.0.0.1:{}", silent.port);
    const HttpRequest request{.url = service + "/a", .readTimeout = 50ms};
    const std::string notAskedAgain = "the service did not answer in time earlier in this command";
    {
        const PeersOfACommand peers;
        EXPECT_THAT([&] { sendRequest(request); }, failsWith("timed out"));
        const auto before = std::chrono::steady_clock::now();
        EXPECT_THAT([&] { sendRequest({.method = "DELETE", .url = service + "/b"}); }, failsWith(notAskedAgain));
        EXPECT_LT(std::chrono::steady_clock::now() - before, 50ms);
        const Server other(created);
        EXPECT_EQ(sendRequest({.url = "http://" + other.host()}).status, 201);
        // One that fails at once is asked again.
        const HttpRequest refusing{.url = "http://127.0.0.1:1/", .connectTimeout = 1s};
        for (int time = 0; time < 2; ++time) {
            EXPECT_THAT([&] { sendRequest(refusing); }, testing::Not(failsWith(notAskedAgain)));
        }
    }
    const PeersOfACommand nextCommand;
    EXPECT_THAT([&] { sendRequest(request); }, failsWith("timed out"));
}

TEST(Http, RefusesWhatIsNotAPlainRequest) {
    const std::pair<HttpRequest, const char*> cases[] = {
        {{.url = "/api/v2"}, "no protocol"},
        {{.url = "file:///etc/passwd"}, "no protocol"},
        {{.url = "http://127.0.0.1:1/\r\nX: y"}, "control character"},
        {{.url = "http://127.0.0.1:1/", .headers = {"A: b\r\nX: y"}}, "line end"},
        {{.url = "http://127.0.0.1:1/"}, "Failed to connect"},
    };
    for (const auto& [request, failure] : cases) {
        EXPECT_THAT([&] { sendRequest(request); }, failsWith(failure));
    }
}

TEST(Http, ChecksTheCertificatesIssuerAndAddress) {
    const TemporaryDirectory directory;
    const std::string certificate = directory / "certificate.pem";
    const std::string key = directory / "key.pem";
    const auto askServerCertifiedFor = [&](const std::string& address) {
        runProgram({"openssl", "req", "-x509", "-newkey", "ed25519", "-nodes", "-subj", "/CN=test", "-addext",
                    "subjectAltName=IP:" + address, "-keyout", key, "-out", certificate});
        const Server server(created, certificate, key);
        return sendRequest({.url = "https://" + server.host()}).status;
    };
    EXPECT_THAT([&] { askServerCertifiedFor("127.0.0.1"); }, failsWith("certificate problem"));
    const ScopedVariable trusted("SSL_CERT_FILE", certificate);
    EXPECT_EQ(askServerCertifiedFor("127.0.0.1"), 201);
    EXPECT_THAT([&] { askServerCertifiedFor("127.0.0.2"); }, failsWith("subject name"));
}

TEST(Json, KeepsTheOrderAndEscapesAnyBytes) {
    JsonObject alert;
    alert.addText("z", "\"é\\\n\xff").addText("a", std::nullopt).addBool("read", false).addInteger("id", -1);
    EXPECT_EQ(JsonObject().addList("all", {alert, {}}).text(),
              R"({"all":[{"z":"\"é\\\n�","a":null,"read":false,"id":-1},{}]})");
}

}  // namespace
}  // namespace trelvon
