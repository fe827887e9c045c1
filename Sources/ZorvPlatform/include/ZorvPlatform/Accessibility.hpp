#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Asking an application's event loop for a sign of life. On X11 this is the EWMH _NET_WM_PING: a
// window that does not send the ping back within the time-out belongs to a hung application.
namespace zorv::platform {

enum class ProbeAnswer {
    answered,       // the application replied in time
    cannotComplete, // no reply before the time-out
    failed,         // nothing to ask (no window that takes pings, no display): no sign either way
};

struct ProbeResult {
    ProbeAnswer answer = ProbeAnswer::failed;
    double elapsedSeconds = 0;
};

class AppResponsivenessProbe {
public:
    virtual ~AppResponsivenessProbe() = default;

    // Whether applications can be asked at all (a display is reachable).
    virtual bool isAvailable() = 0;

    // Asks the application with this process id and waits at most `timeoutSeconds`. Safe to call
    // from several threads at once.
    virtual ProbeResult probe(int32_t pid, float timeoutSeconds) = 0;

    // Asks the applications with these process ids all at once, on the calling thread, and waits at
    // most `timeoutSeconds` in all: one result for each id, in their order. None when this probe asks
    // one application at a time; the caller then asks each with `probe`.
    virtual std::optional<std::vector<ProbeResult>> probeTogether(const std::vector<int32_t>& pids,
                                                                  float timeoutSeconds) {
        (void)pids;
        (void)timeoutSeconds;
        return std::nullopt;
    }
};

std::shared_ptr<AppResponsivenessProbe> makeAppResponsivenessProbe();

} // namespace zorv::platform
