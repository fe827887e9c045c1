#pragma once

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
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

    bool operator==(const ZorvHTTPResponse&) const = default;
};

// The request never got a reply (no connection, time-out, TLS failure, …). `what()` is the
// transport's own English description.
class ZorvHTTPTransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

    // The program's shared session. It keeps no state between requests, so any thread may use it.
    static ZorvHTTPSession& shared();
};

} // namespace zorv
