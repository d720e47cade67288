#include "platform/http_entry_points.h"
#include "platform/text.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>

namespace trelvon {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t largestBody = 1 << 20;

class Transfer {
public:
    explicit Transfer(const HttpRequest& request) : readTimeout_(inEffect(request.readTimeout)) {
        if (!easy_ || !multi_) {
            throw std::runtime_error("the HTTP client cannot start");
        }
        setDestination(request);
        setContent(request);
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_ERRORBUFFER, failure_);
        set(CURLOPT_PREREQFUNCTION, onConnected);
        set(CURLOPT_PREREQDATA, this);
        set(CURLOPT_WRITEFUNCTION, onBody);
        set(CURLOPT_WRITEDATA, this);
        curl_multi_add_handle(multi_.get(), easy_.get());
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() { curl_multi_remove_handle(multi_.get(), easy_.get()); }

    // The status is the answer: a body that breaks off does not take it back.
    HttpResponse run() {
        const bool inTime = drive();
        curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &response_.status);
        if (response_.status < 200) {
            throw std::runtime_error(!inTime ? "Read timed out" : failure_[0] != '\0' ? failure_ : "no answer");
        }
        return response_;
    }

private:
    template <typename Value>
    void set(CURLoption option, Value value) {
        if (const CURLcode code = curl_easy_setopt(easy_.get(), option, value); code != CURLE_OK) {
            throw std::runtime_error(curl_easy_strerror(code));
        }
    }

    void setDestination(const HttpRequest& request) {
        set(CURLOPT_URL, request.url.c_str());
        set(CURLOPT_PATH_AS_IS, 1L);
        set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(inEffect(request.connectTimeout).count()));
        // This list takes the place of the environment's, so that one is added to it.
        const char* exempt = std::getenv("no_proxy") != nullptr ? std::getenv("no_proxy") : std::getenv("NO_PROXY");
        const std::string others = exempt != nullptr ? exempt : "";
        set(CURLOPT_NOPROXY, (others == "*" ? others : "localhost,127.0.0.0/8,::1," + others).c_str());
        if (const char* authorities = std::getenv("SSL_CERT_FILE"); authorities != nullptr && *authorities != '\0') {
            set(CURLOPT_CAINFO, authorities);
        }
    }

    void setContent(const HttpRequest& request) {
        if (!request.body.empty() || request.method == "POST" || request.method == "PUT") {
            set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            set(CURLOPT_COPYPOSTFIELDS, request.body.c_str());
        }
        set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
        // A name without a value keeps curl from adding that header on its own.
        for (const char* unwanted : {"Expect:", "Content-Type:"}) {
            if (std::ranges::none_of(request.headers, [&](auto& own) { return containsIgnoreCase(own, unwanted); })) {
                addHeader(unwanted);
            }
        }
        for (const std::string& header : request.headers) {
            addHeader(header.c_str());
        }
        set(CURLOPT_HTTPHEADER, headers_.get());
    }

    void addHeader(const char* header) { headers_.reset(curl_slist_append(headers_.release(), header)); }

    // False when the read time-out ended the transfer. curl has none of its own that is finer than seconds.
    bool drive() {
        int running = 0;
        while (curl_multi_perform(multi_.get(), &running) == CURLM_OK && running > 0) {
            const auto left = deadline_ ? std::chrono::ceil<milliseconds>(*deadline_ - Clock::now()) : readTimeout_;
            if (left.count() <= 0) {
                return false;
            }
            curl_multi_poll(multi_.get(), nullptr, 0, static_cast<int>(std::min<long>(left.count(), 1000)), nullptr);
        }
        return true;
    }

    static int onConnected(void* transfer, char*, char*, int, int) {
        Transfer& self = *static_cast<Transfer*>(transfer);
        self.deadline_ = Clock::now() + self.readTimeout_;
        return CURL_PREREQFUNC_OK;
    }

    // Taking fewer bytes than offered ends the transfer.
    static std::size_t onBody(char* bytes, std::size_t, std::size_t size, void* transfer) {
        std::string& body = static_cast<Transfer*>(transfer)->response_.body;
        const std::size_t taken = std::min(size, largestBody - body.size());
        body.append(bytes, taken);
        return taken;
    }

    milliseconds readTimeout_;
    std::optional<Clock::time_point> deadline_;
    HttpResponse response_;
    char failure_[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers_{nullptr, curl_slist_free_all};
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy_{curl_easy_init(), curl_easy_cleanup};
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi_{curl_multi_init(), curl_multi_cleanup};
};

HttpResponse send(const HttpRequest& request) {
    [[maybe_unused]] static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
    return Transfer(request).run();
}

}  // namespace

TRELVON_ENTRY_POINTS(HttpEntryPoints){.send = send};

}  // namespace trelvon
