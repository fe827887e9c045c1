#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// Wakes the browser sign-in's blocking wait: `cancel()` sets the flag and writes one byte to a pipe
// that the wait polls beside its listener. Without a pipe only the flag remains, noticed when the
// current wait slice ends.
class ZorvLoopbackCancelSignal {
public:
    ZorvLoopbackCancelSignal();
    ~ZorvLoopbackCancelSignal();
    ZorvLoopbackCancelSignal(const ZorvLoopbackCancelSignal&) = delete;
    ZorvLoopbackCancelSignal& operator=(const ZorvLoopbackCancelSignal&) = delete;

    void cancel();
    bool isCancelled() const;
    int readFD() const;
    void closePipe();

private:
    mutable std::mutex lock_; // guards the two descriptors and the flag
    int readFD_ = -1;
    int writeFD_ = -1;
    bool cancelled_ = false;
};

// The accepted callback: the authorization code (trimmed) and the browser's connection, still open
// for the result page.
struct ZorvLoopbackCallbackHit {
    std::string code;
    int clientFD = -1;
};

// The one-shot HTTP listener of the browser sign-in on 127.0.0.1. Failures throw ZorvCreditsError.
namespace ZorvLoopbackHTTP {

struct Listener {
    int fd = -1;
    std::uint16_t port = 0;
};

// A listening IPv4 socket on 127.0.0.1 with a port the system chose.
Listener bindEphemeralLoopback();

// The request target of the first request line (at most 8,192 bytes are read), or none.
std::optional<std::string> readRequestTarget(int fd);

// Writes the text whole, stopping silently at the first write that moves nothing.
void writeRawResponse(int fd, std::string_view text);

// Waits for the browser's callback until the deadline (at least 1 s) or a cancellation. Answers
// favicon and robots requests with 204 and keeps waiting; a callback without a code gets a page and
// the wait goes on; a declined callback or one whose `state` is missing or differs ends the wait with
// `signInFailed`.
ZorvLoopbackCallbackHit blockingAcceptLoop(int listenFD, std::string_view expectedState, double timeoutSeconds,
                                           ZorvLoopbackCancelSignal& cancelSignal);

// The result pages, as whole HTTP replies.
enum class Page { connected, codeRefused, declined, missingCode, stateMismatch, invalidRequest };
std::string pageResponse(Page page, ZorvLanguage language, std::string_view detail = {});
std::string htmlPage(std::string_view title, std::string_view message, std::string_view accent);
std::string htmlEscaped(std::string_view text);
inline constexpr std::string_view emptyResponse = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";

// Whether two texts are equal, in a time that does not depend on where they first differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

} // namespace ZorvLoopbackHTTP

} // namespace zorv
