#include "ZorvKit/System/ZorvHTTPSession.hpp"

#include "ZorvKit/System/ZorvURL.hpp"

#include <algorithm>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <string>

namespace zorv {

namespace {

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// A line break inside a header would start a header of its own; such characters are dropped.
std::string headerLine(const std::string& name, const std::string& value) {
    std::string line;
    for (char c : name + ": " + value) {
        if (c != '\r' && c != '\n' && c != '\0') {
            line += c;
        }
    }
    return line;
}

// The body as the client decoded it, so a small compressed reply that inflates past the cap is cut
// off too.
struct BodySink {
    std::string* body;
    std::size_t limit;
    bool overflowed = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<BodySink*>(target);
    const size_t length = size * count;
    if (length > sink->limit - sink->body->size()) {
        sink->overflowed = true;
        return 0; // the client stops the transfer with a write error
    }
    sink->body->append(data, length);
    return length;
}

} // namespace

ZorvHTTPResponse ZorvHTTPSession::send(const ZorvHTTPRequest& request) {
    initialiseCurlOnce();
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) {
        throw ZorvHTTPTransportError("Could not start the HTTP client");
    }
    CURL* curl = handle.get();
    char errorText[CURL_ERROR_SIZE] = {};
    ZorvHTTPResponse response;

    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto addHeader = [&](const std::string& line) {
        curl_slist* appended = curl_slist_append(headers.get(), line.c_str());
        if (appended != nullptr) {
            (void)headers.release();
            headers.reset(appended);
        }
    };
    for (const auto& [name, value] : request.headers) {
        addHeader(headerLine(name, value));
    }
    // No "100-continue" round trip before the body: the server answers once it has all of it.
    addHeader("Expect:");

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // A proxy named in the environment must not see, or answer for, this machine's own services.
    if (auto url = ZorvURL::parse(request.url); url && url->hasLoopbackHost()) {
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    }
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    auto seconds = std::max<long>(1, static_cast<long>((request.timeout.count() + 999) / 1000));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds);
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
    } else if (request.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (!request.body.empty() || request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    }
    BodySink sink{&response.body, request.maximumResponseBytes};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // A reply that announces a larger length is refused before its body arrives.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maximumResponseBytes));

    CURLcode result = curl_easy_perform(curl);
    if (sink.overflowed || result == CURLE_FILESIZE_EXCEEDED) {
        throw ZorvHTTPTransportError("The reply is larger than " + std::to_string(request.maximumResponseBytes) +
                                     " bytes");
    }
    if (result != CURLE_OK) {
        std::string description = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
        throw ZorvHTTPTransportError(description);
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = status;
    return response;
}

ZorvHTTPSession& ZorvHTTPSession::shared() {
    static ZorvHTTPSession session;
    return session;
}

} // namespace zorv
