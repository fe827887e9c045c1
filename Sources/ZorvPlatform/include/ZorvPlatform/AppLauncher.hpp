#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Asking an application to quit and starting one again.
namespace zorv::platform {

class AppLauncher {
public:
    virtual ~AppLauncher() = default;

    // Asks every top-level window of the process to close, through the window manager (the way its
    // close button does). Returns how many windows were asked: 0 without a display or when the
    // process shows no window.
    virtual int requestClose(std::int32_t pid) = 0;

    // Called once, on whatever thread the launch finishes, with the launch error's description, or
    // none when the application was started.
    using Completion = std::function<void(std::optional<std::string> error)>;

    // Starts the application at `bundlePath`: a desktop entry (a .desktop file) is launched the way
    // its entry says; any other path is started as a program without arguments.
    virtual void openApplication(const std::filesystem::path& bundlePath, Completion completion) = 0;
};

// Close requests over X11 (EWMH), launching through GIO's desktop entries.
std::shared_ptr<AppLauncher> makeAppLauncher();

} // namespace zorv::platform
