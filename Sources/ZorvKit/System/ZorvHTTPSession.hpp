#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorv {

struct ZorvHTTPRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers; // sent in this order, without line breaks
    std::string body;                                         // bytes; sent when not empty
    // How long the request may stand still: the connection must be made, and some bytes must move,
    // within this time, or the request fails with a time-out.
    std::chrono::milliseconds timeout{std::chrono::seconds(60)};
    // The most reply body bytes taken, counted after decompression: a longer reply fails with a
    // transport error rather than filling memory.
    std::size_t maximumResponseBytes = 16 * 1024 * 1024;
    // Whether a redirect is followed at all (only onto https, see ZorvHTTPSession). Off for requests
    // whose headers or body must reach the addressed host and no other.
    bool followRedirects = true;
};

struct ZorvHTTPResponse {
    long statusCode = 0; // 0 when the reply was not HTTP
    std::string body;    // bytes as received
    // The final reply's header fields in the order received, names as sent and values trimmed (the
    // heads of redirects and interim replies are left out).
    std::vector<std::pair<std::string, std::string>> headers{};

    // The first field of this name, ignoring letter case.
    std::optional<std::string> header(std::string_view name) const;

    bool operator==(const ZorvHTTPResponse&) const = default;
};

// Takes a reply while it arrives, for replies that are read piece by piece (event streams).
struct ZorvHTTPStreamSink {
    // Once, with the status and headers of the final reply, before its first body bytes.
    std::function<void(const ZorvHTTPResponse& head)> onHead;
    // Each piece of the body as it arrives; returning false stops the transfer.
    std::function<bool(std::string_view bytes)> onBody;
    // Asked now and then, also while nothing arrives; returning true stops the transfer.
    std::function<bool()> shouldStop;
};

// The request never got a reply (no connection, time-out, TLS failure, …). `what()` is the
// transport's own English description, whose wording differs between versions of it: callers that
// tell failures apart read `reason()`.
class ZorvHTTPTransportError : public std::runtime_error {
public:
    enum class Reason {
        other,
        couldNotConnect,  // nothing accepted the connection (refused, unreachable)
        hostNotFound,     // the host name did not resolve
        timedOut,         // the connection or the transfer stood still too long
        secureConnection, // TLS could not be set up or the peer's certificate was refused
        replyTooLarge,
        stopped,
    };

    explicit ZorvHTTPTransportError(const std::string& description, Reason reason = Reason::other)
        : std::runtime_error(description), reason_(reason) {}

    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

// A streamed request that its sink stopped before the reply was over.
class ZorvHTTPStoppedError : public ZorvHTTPTransportError {
public:
    ZorvHTTPStoppedError() : ZorvHTTPTransportError("The request was stopped", Reason::stopped) {}
};

// Sends HTTP requests and waits for their replies. Only http and https are spoken; redirects are
// followed (at most 10) only onto https, so a secure request never continues in the clear. TLS
// certificates and host names are always verified, and a request to the loopback interface never goes
// through a proxy.
class ZorvHTTPSession {
public:
    virtual ~ZorvHTTPSession() = default;

    // Blocks until the whole reply is in. Any status is a reply; throws ZorvHTTPTransportError when
    // there is none.
    virtual ZorvHTTPResponse send(const ZorvHTTPRequest& request);

    // The same request with the body handed to `sink` as it arrives instead of kept; the returned
    // reply has the status and headers and an empty body. Throws ZorvHTTPStoppedError when the sink
    // stopped it, ZorvHTTPTransportError when there is no reply. The size cap counts every body byte.
    virtual ZorvHTTPResponse sendStreaming(const ZorvHTTPRequest& request, const ZorvHTTPStreamSink& sink);

    // The program's shared session. It keeps no state between requests, so any thread may use it.
    static ZorvHTTPSession& shared();
};

} // namespace zorv
