#pragma once

#include <cstdint>
#include <memory>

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
};

std::shared_ptr<AppResponsivenessProbe> makeAppResponsivenessProbe();

} // namespace zorv::platform
