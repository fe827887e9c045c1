#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorv::app {

// One running application as the auto-freeze coordinator matches it against its rules.
struct AutoFreezeApplication {
    std::int32_t pid = 0;
    // The desktop entry's Name in the interface language, which is also the name the process list
    // shows for the app; for a window without a desktop entry, the name the window gives.
    std::optional<std::string> localizedName;
    std::optional<std::string> bundleIdentifier; // the desktop-file id, such as "org.example.Editor.desktop"
    // The file name of the process's executable, so a rule made from a process that had no desktop
    // entry still finds it after the interface language changed.
    std::optional<std::string> processName;

    bool operator==(const AutoFreezeApplication&) const = default;
};

// The desktop as the auto-freeze coordinator sees it: the running applications, the frontmost one,
// and word when another one comes to the front. Used on the GUI thread only.
class AutoFreezeDesktop {
public:
    // Held while the observation lasts; released, it stops.
    class Observation {
    public:
        virtual ~Observation() = default;
    };
    using ActivationHandler = std::function<void(std::optional<std::int32_t> activePID)>;

    virtual ~AutoFreezeDesktop() = default;

    // In the window manager's order; empty without a display.
    virtual std::vector<AutoFreezeApplication> runningApplications() = 0;
    virtual std::optional<std::int32_t> frontmostApplicationPID() = 0;
    // `handler` is called on the GUI thread each time another application comes to the front. None
    // when nothing can be observed (no display): the coordinator then only acts at reconfigurations.
    virtual std::unique_ptr<Observation> observeActivations(ActivationHandler handler) = 0;
};

// The X11 desktop: the workspace's running applications (names in the interface language in force)
// and the active-window watch of the platform layer.
std::shared_ptr<AutoFreezeDesktop> makeAutoFreezeSystemDesktop();

} // namespace zorv::app
