#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace zorv {

// Ends the browser sign-in's wait: `cancel()` sets the flag and wakes the wait at once.
class ZorvLoopbackCancelSignal {
public:
    ZorvLoopbackCancelSignal() = default;
    ZorvLoopbackCancelSignal(const ZorvLoopbackCancelSignal&) = delete;
    ZorvLoopbackCancelSignal& operator=(const ZorvLoopbackCancelSignal&) = delete;

    void cancel();
    bool isCancelled() const;
    // Called (once more) by every later `cancel()`; the wait sets it while it waits and clears it after.
    void setWaker(std::function<void()> waker);

private:
    mutable std::mutex lock_; // guards the flag and the waker
    bool cancelled_ = false;
    std::function<void()> waker_;
};

// The one-shot HTTP listener of the browser sign-in on 127.0.0.1. Failures throw ZorvCreditsError.
namespace ZorvLoopbackHTTP {

// The result pages.
enum class Page { connected, codeRefused, declined, missingCode, stateMismatch, invalidRequest };

struct PageReply {
    int status = 400;
    std::string html;
};

// Listens on 127.0.0.1 with a port the system chose, from construction until destruction. It answers
// favicon and robots requests with 204 and a callback without a code with a page, and keeps waiting;
// a declined callback, or one whose `state` is missing or differs from the expected one, ends the wait
// with `signInFailed`. The browser that brings the code waits for `answer`.
class CallbackServer {
public:
    CallbackServer(std::string expectedState, ZorvLanguage language);
    ~CallbackServer();
    CallbackServer(const CallbackServer&) = delete;
    CallbackServer& operator=(const CallbackServer&) = delete;

    std::uint16_t port() const { return port_; }

    // The code (trimmed) of the first good callback, waiting until the deadline (at least 1 s) or a
    // cancellation.
    std::string waitForCode(double timeoutSeconds, ZorvLoopbackCancelSignal& cancelSignal);

    // The page shown to the browser that brought the code.
    void answer(Page page);

private:
    struct Shared;
    struct Running;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<Running> running_;
    std::uint16_t port_ = 0;
};

PageReply pageReply(Page page, ZorvLanguage language, std::string_view detail = {});
std::string htmlPage(std::string_view title, std::string_view message, std::string_view accent);
std::string htmlEscaped(std::string_view text);

// Whether two texts are equal, in a time that does not depend on where they first differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

} // namespace ZorvLoopbackHTTP

} // namespace zorv
