#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The running applications: processes that own a top-level window on the desktop.
namespace zorv::platform {

// How an application shows itself: with a task-bar entry (regular), only through auxiliary windows
// such as tray or utility windows (accessory), or not at all (prohibited).
enum class ActivationPolicy { regular, accessory, prohibited };

struct RunningApplication {
    int32_t pid = 0;
    std::optional<std::string> localizedName;
    std::optional<std::string> bundleIdentifier; // the desktop entry's id, such as "org.example.Editor.desktop"
    std::optional<std::string> bundlePath;       // the desktop entry file
    ActivationPolicy activationPolicy = ActivationPolicy::prohibited;

    bool operator==(const RunningApplication&) const = default;
};

class Workspace {
public:
    virtual ~Workspace() = default;

    // The interface language to name applications in, such as "tr" or "pt-BR" (empty for the process
    // locale); asked for only when there are applications to name.
    using LanguageCode = std::function<std::string()>;

    // Every application, one per process, in the window manager's client-list order. Names come
    // from the desktop entry in `languageCode`'s language. Empty without a display.
    virtual std::vector<RunningApplication> runningApplications(const LanguageCode& languageCode) = 0;
    std::vector<RunningApplication> runningApplications(const std::string& languageCode) {
        return runningApplications(LanguageCode([&] { return languageCode; }));
    }

    // The owner of the active window; none without a display or an active window.
    virtual std::optional<int32_t> frontmostApplicationPID() = 0;
};

// X11 (EWMH client list) matched to freedesktop desktop entries.
std::shared_ptr<Workspace> makeWorkspace();

} // namespace zorv::platform
