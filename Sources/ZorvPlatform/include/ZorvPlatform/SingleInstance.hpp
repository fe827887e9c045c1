#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zorv::platform {

// One running copy of a program per session, through a well-known name on the session bus. The
// first start owns the name and answers a "Reopen" call on it; a later start finds the name taken,
// asks the owner to reopen and ends.
class SingleInstance {
public:
    enum class Outcome {
        // This process owns the name; `onReopen` runs on the main loop whenever another start asks.
        primary,
        // Another process owns the name and answered the reopen request.
        handedOver,
        // Another process owns the name but did not answer in time.
        ownerSilent,
        // No session bus: nothing is claimed and every start runs on its own.
        noSessionBus,
    };

    virtual ~SingleInstance() = default;
    virtual Outcome outcome() const = 0;

    // Claims `busName` (for example "com.vantorel.ZorvKill"). The claim lasts while the object lives.
    static std::unique_ptr<SingleInstance> claim(const std::string& busName, std::function<void()> onReopen);
};

} // namespace zorv::platform
