#pragma once

#include "ZorvPlatform/ProcessControl.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

    // Files handed to the owner by another program (a file manager's action, a second start): the
    // method, one of `fileMethods`, the URIs as given, and the program that sent them with the
    // processes that started it (its parent first), each by id and start time as the bus named the
    // sender when the call arrived; empty when the bus did not say. Runs on the main loop.
    using FileHandler = std::function<void(const std::string& method, const std::vector<std::string>& uris,
                                           const std::vector<SeenProcess>& requester)>;
    // The methods besides "Reopen" that the owner answers, each taking a list of URIs.
    static const std::vector<std::string>& fileMethods();
    // As above; the owner also answers the file methods through `onFiles`.
    static std::unique_ptr<SingleInstance> claim(const std::string& busName, std::function<void()> onReopen,
                                                 FileHandler onFiles);
    // Hands `uris` to the process that owns `busName` through one of `fileMethods` and waits for its
    // answer; false when there is no bus, nobody owns the name (no program is started for it), the
    // method is not one of them, or the owner did not answer.
    static bool sendFiles(const std::string& busName, const std::string& method, const std::vector<std::string>& uris);
};

} // namespace zorv::platform
