/*
 * Carries out one blocking HTTP exchange per call with libcurl. Buffered and streaming requests
 * both end in perform, which sets up a new handle, runs the transfer and turns the outcome into a
 * reply or an exception. While it runs, libcurl calls back for header lines, body pieces and
 * progress; these callbacks share one BodySink on the stack of perform. They can only break off a
 * transfer by their return value, so they record the reason in the sink, and perform reads it
 * there afterwards.
 */
#include "ZorvKit/System/ZorvHTTPSession.hpp"

#include "ZorvKit/System/ZorvURL.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <algorithm>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <string>

namespace zorv {

namespace {

// The global set-up has to be complete before several threads use libcurl; call_once makes
// concurrent first callers wait for it.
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
        // NUL is dropped too, because libcurl takes the line as a C string and would end it there.
        // The value "a\r\nY: b" for X gives the single line "X: aY: b".
        if (c != '\r' && c != '\n' && c != '\0') {
            line += c;
        }
    }
    return line;
}

// The body as the client decoded it, so a small compressed reply that inflates past the cap is cut
// off too. Without a stream sink the body is kept in the reply.
struct BodySink {
    CURL* curl;
    ZorvHTTPResponse* response;
    std::size_t limit;
    const ZorvHTTPStreamSink* stream = nullptr;
    // Never above limit, so limit - received cannot wrap around.
    std::size_t received = 0;
    bool overflowed = false;
    bool stopped = false;
    bool headDelivered = false;

    // Reports the head at most once and only when streaming: before the first body piece, or after
    // the transfer if there was none. The status is fetched here because the reply does not hold
    // it yet.
    void deliverHead() {
        if (headDelivered || stream == nullptr) {
            return;
        }
        headDelivered = true;
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        response->statusCode = status;
        if (stream->onHead) {
            stream->onHead(*response);
        }
    }
};

size_t appendBody(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<BodySink*>(target);
    const size_t length = size * count;
    // A piece that would cross the limit is dropped whole. With a limit of 65536 and 60000
    // received, 5536 more bytes pass and 5537 do not.
    if (length > sink->limit - sink->received) {
        sink->overflowed = true;
        return 0; // the client stops the transfer with a write error
    }
    sink->received += length;
    if (sink->stream == nullptr) {
        sink->response->body.append(data, length);
        return length;
    }
    sink->deliverHead();
    // The stop question comes first, so a caller who wants to stop gets no further piece. A
    // callback that is not set counts as consent to go on.
    if ((sink->stream->shouldStop && sink->stream->shouldStop()) ||
        (sink->stream->onBody && !sink->stream->onBody(std::string_view(data, length)))) {
        sink->stopped = true;
        return 0;
    }
    return length;
}

// Keeps the header fields of the latest head; a new status line (after a redirect or an interim
// reply) starts the list again.
size_t appendHeader(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<BodySink*>(target);
    const size_t length = size * count;
    std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        sink->response->headers.clear();
        return length;
    }
    // Only the first colon splits, so a value may contain more of them. The value still has its
    // leading space and line end, hence the trimming; the blank line that closes the head has no
    // colon and is skipped.
    if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
        sink->response->headers.emplace_back(std::string(line.substr(0, colon)), text::trimmed(line.substr(colon + 1)));
    }
    return length;
}

// libcurl also calls this while no data moves, so a stop is noticed during a silent wait. A
// non-zero answer aborts the transfer.
int checkStop(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* sink = static_cast<BodySink*>(target);
    if (sink->stream != nullptr && sink->stream->shouldStop && sink->stream->shouldStop()) {
        sink->stopped = true;
        return 1;
    }
    return 0;
}

ZorvHTTPResponse perform(const ZorvHTTPRequest& request, const ZorvHTTPStreamSink* stream);

} // namespace

// Field names match without regard to ASCII case; when a field is repeated, the first one wins.
std::optional<std::string> ZorvHTTPResponse::header(std::string_view name) const {
    for (const auto& [field, value] : headers) {
        if (text::asciiLowercased(field) == text::asciiLowercased(name)) {
            return value;
        }
    }
    return std::nullopt;
}

ZorvHTTPResponse ZorvHTTPSession::send(const ZorvHTTPRequest& request) {
    return perform(request, nullptr);
}

// The returned reply has the status and headers but an empty body, since the pieces went to the
// sink.
ZorvHTTPResponse ZorvHTTPSession::sendStreaming(const ZorvHTTPRequest& request, const ZorvHTTPStreamSink& sink) {
    return perform(request, &sink);
}

namespace {

ZorvHTTPTransportError::Reason transportFailure(CURLcode code) {
    using Reason = ZorvHTTPTransportError::Reason;
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        return Reason::couldNotConnect;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Reason::hostNotFound;
    // Covers both the connection limit and the no-progress limit set in perform; libcurl reports
    // the same code for them.
    case CURLE_OPERATION_TIMEDOUT:
        return Reason::timedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        return Reason::secureConnection;
    case CURLE_FILESIZE_EXCEEDED:
        return Reason::replyTooLarge;
    default:
        return Reason::other;
    }
}

ZorvHTTPResponse perform(const ZorvHTTPRequest& request, const ZorvHTTPStreamSink* stream) {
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
        // Appending returns the head of the list, usually the pointer already owned, or null on
        // failure with the old list intact. Ownership is therefore released before the reset,
        // which would otherwise free the list it is about to keep.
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
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // A proxy named in the environment must not see, or answer for, this machine's own services.
    if (auto url = ZorvURL::parse(request.url); url && url->hasLoopbackHost()) {
        // The star matches every host, so this handle uses no proxy at all.
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    }
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // Even a request that began over plain http may be redirected only to https.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    // Rounds up to whole seconds, at least 1, because 0 would switch the stall check off: 1500 ms
    // gives 2 and 25000 ms gives 25.
    auto seconds = std::max<long>(1, static_cast<long>((request.timeout.count() + 999) / 1000));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeout.count()));
    // Gives up when less than 1 byte per second moves for that long. There is no limit on the
    // total time, so a slow but steady upload may finish.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds);
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
    } else if (request.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    // An empty POST comes here too: without an explicit body libcurl would ask its read callback
    // for one. The size is given because the body may contain NUL bytes, and the bytes are not
    // copied, so the request must stay unchanged until the transfer ends.
    if (!request.body.empty() || request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    }
    BodySink sink{curl, &response, request.maximumResponseBytes, stream};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, appendHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &sink);
    if (stream != nullptr) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkStop);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    // A reply that announces a larger length is refused before its body arrives.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maximumResponseBytes));

    CURLcode result = curl_easy_perform(curl);
    // The sink's flags are tested before the result code, which shows a deliberate stop or an
    // overflow merely as a write error or an abort.
    if (sink.stopped) {
        throw ZorvHTTPStoppedError();
    }
    if (sink.overflowed || result == CURLE_FILESIZE_EXCEEDED) {
        throw ZorvHTTPTransportError("The reply is larger than " + std::to_string(request.maximumResponseBytes) +
                                         " bytes",
                                     ZorvHTTPTransportError::Reason::replyTooLarge);
    }
    // Only transport failures throw; a status such as 404 comes back as an ordinary reply.
    if (result != CURLE_OK) {
        std::string description = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
        throw ZorvHTTPTransportError(description, transportFailure(result));
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = status;
    sink.deliverHead(); // a reply without a body
    return response;
}

} // namespace

ZorvHTTPSession& ZorvHTTPSession::shared() {
    // Never destroyed: a request still running on a pool while the program exits keeps its session.
    static auto* session = new ZorvHTTPSession();
    return *session;
}

} // namespace zorv
