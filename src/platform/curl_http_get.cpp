/*
 * Performs one bounded HTTP GET with libcurl loaded at run time. Curl() opens the library on first
 * use and keeps its function table for the rest of the program. Get() builds an easy handle from
 * that table, caps the body through Append_Body and lets a stop token end the transfer through
 * Stop_Requested. It returns the body only for a 2xx reply, and an empty string on any failure, a
 * missing library included.
 */
#include "platform/curl_http_get.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <memory>
#include <mutex>

namespace vantorel {

namespace {

// The reply is one short line; a larger body is no version reply.
constexpr std::size_t Max_Body = 64 * 1024;

// libcurl and the TLS, Kerberos and LDAP libraries behind it are loaded at the
// first version check, not at every start of the program.
constexpr const char* Curl_Library = "libcurl.so.4";

struct Curl_Api {
    // decltype only names the function types and uses no libcurl symbol, so each pointer gets its
    // value from Bind alone.
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

template <typename F> bool Bind(void* library, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

// The loaded library, or nullptr when it is not installed; loaded once.
const Curl_Api* Curl() {
    // A function-local static, so the load and curl_global_init run once even with concurrent
    // first callers; a failure is kept too, and later calls return nullptr without trying again.
    // The library handle is never closed, which keeps the bound pointers valid.
    static const std::unique_ptr<Curl_Api> api = []() -> std::unique_ptr<Curl_Api> {
        void* library = dlopen(Curl_Library, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return nullptr;
        auto a = std::make_unique<Curl_Api>();
        // The && chain stops at the first missing symbol, so a partial library yields nullptr.
        const bool bound = Bind(library, "curl_global_init", a->global_init) &&
                           Bind(library, "curl_easy_init", a->easy_init) &&
                           Bind(library, "curl_easy_cleanup", a->easy_cleanup) &&
                           Bind(library, "curl_easy_setopt", a->easy_setopt) &&
                           Bind(library, "curl_easy_perform", a->easy_perform) &&
                           Bind(library, "curl_easy_getinfo", a->easy_getinfo) &&
                           Bind(library, "curl_slist_append", a->slist_append) &&
                           Bind(library, "curl_slist_free_all", a->slist_free_all);
        if (!bound || a->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return nullptr;
        return a;
    }();
    return api.get();
}

std::size_t Append_Body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const std::size_t bytes = size * count;
    // Example: with 65,000 bytes held, a 1,000-byte chunk would reach 66,000, above 65,536, so
    // nothing of it is appended.
    if (body->size() + bytes > Max_Body)
        return 0; // makes curl fail the transfer
    body->append(data, bytes);
    return bytes;
}

// A nonzero return from the transfer-info callback makes curl abort the transfer, which Get then
// reports as an empty result.
int Stop_Requested(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

} // namespace

Curl_Http_Get::Curl_Http_Get(std::chrono::milliseconds timeout, std::stop_token stop)
    : timeout_(timeout), stop_(std::move(stop)) {}

std::string Curl_Http_Get::Get(const std::string& url) {
    const Curl_Api* api = Curl();
    if (api == nullptr)
        return {};
    // The deleters come from the loaded table, like every other call, not from the header's
    // functions.
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(api->easy_init(),
                                                                   api->easy_cleanup);
    if (!curl)
        return {};
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        api->slist_append(nullptr, (std::string("Accept: ") + Accept).c_str()),
        api->slist_free_all);
    std::string body;
    CURL* h = curl.get();
    const auto set = api->easy_setopt;
    set(h, CURLOPT_URL, url.c_str());
    set(h, CURLOPT_PROTOCOLS_STR, "http,https");
    set(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    set(h, CURLOPT_HTTPGET, 1L);
    set(h, CURLOPT_USERAGENT, User_Agent);
    set(h, CURLOPT_HTTPHEADER, headers.get());
    set(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
    set(h, CURLOPT_NOSIGNAL, 1L);
    set(h, CURLOPT_WRITEFUNCTION, Append_Body);
    set(h, CURLOPT_WRITEDATA, &body);
    // A default-constructed token can never be stopped, so the progress callback is only installed
    // when some source can ask for a stop.
    if (stop_.stop_possible()) {
        set(h, CURLOPT_NOPROGRESS, 0L);
        set(h, CURLOPT_XFERINFOFUNCTION, Stop_Requested);
        set(h, CURLOPT_XFERINFODATA, &stop_);
    }
    long status = 0;
    // A transfer error, a missing status or any status outside 200 to 299 discards whatever body
    // arrived.
    if (api->easy_perform(h) != CURLE_OK ||
        api->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status < 200 ||
        status > 299)
        return {};
    return body;
}

} // namespace vantorel
