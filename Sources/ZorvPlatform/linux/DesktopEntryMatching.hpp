#pragma once

#include "ZorvPlatform/Workspace.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Turning the X11 client windows into running applications: grouping by process and finding each
// process's desktop entry. Pure functions over plain facts, so fixtures test them.
namespace zorv::platform::desktop {

// What the window manager's client list says about one top-level window.
struct ClientWindow {
    uint32_t window = 0;
    std::optional<int32_t> pid; // the owning X client's process, when its _NET_WM_PID agrees
    std::string wmInstance;     // WM_CLASS, first part
    std::string wmClass;        // WM_CLASS, second part
    std::string title;
    // A normal (or dialog) window without the skip-taskbar state; tray, utility, dock and other
    // auxiliary windows do not count.
    bool showsInTaskbar = false;
    bool takesPing = false; // _NET_WM_PING is among its WM_PROTOCOLS

    bool operator==(const ClientWindow&) const = default;
};

// The windows of one process, merged: the first window's class and title, regular when any window
// shows in the task bar, accessory otherwise.
struct WindowOwner {
    int32_t pid = 0;
    std::string wmInstance;
    std::string wmClass;
    std::string title;
    ActivationPolicy activationPolicy = ActivationPolicy::accessory;

    bool operator==(const WindowOwner&) const = default;
};

// One owner per process id, in the order of each process's first window; windows without a
// process id are left out.
std::vector<WindowOwner> groupByProcess(const std::vector<ClientWindow>& windows);

// The facts of one installed desktop entry.
struct DesktopEntry {
    std::string id;             // "org.example.Editor.desktop"
    std::string path;           // the .desktop file
    std::string startupWMClass; // StartupWMClass
    std::string executable;     // the program Exec starts (first word)
    std::string tryExec;        // TryExec

    bool operator==(const DesktopEntry&) const = default;
};

// What the process itself tells about how it was started.
struct ProcessHints {
    std::optional<std::string> launchedDesktopFile; // GIO_LAUNCHED_DESKTOP_FILE
    std::optional<std::string> bamfDesktopFileHint; // BAMF_DESKTOP_FILE_HINT
    std::optional<std::string> executablePath;
};

// Reads the hints out of /proc/[pid]/environ (NUL-separated NAME=value). The launcher's file is
// inherited by the launched program's children; when GIO_LAUNCHED_DESKTOP_FILE_PID names another
// process it does not describe this one and is left out.
ProcessHints hintsFromEnvironment(std::string_view environ, int32_t pid);

// The entry for a process, in this order: the desktop file named by the launch hints, an entry
// whose StartupWMClass equals the window class (or instance), an entry whose file name equals it
// ignoring case, an entry whose Exec or TryExec names the process's executable. None when none fits.
std::optional<size_t> matchDesktopEntry(const std::vector<DesktopEntry>& entries, const ProcessHints& hints,
                                        std::string_view wmInstance, std::string_view wmClass);

// The desktop-entry locale for an interface language: "pt-BR" gives pt_BR, "zh-Hans" zh_CN,
// "zh-Hant" zh_TW, "tr" tr.
std::string desktopLocale(std::string_view languageCode);

// The application's name when no desktop entry names it: the window class, else the instance,
// else the title; none when all are empty.
std::optional<std::string> fallbackName(const WindowOwner& owner);

} // namespace zorv::platform::desktop
