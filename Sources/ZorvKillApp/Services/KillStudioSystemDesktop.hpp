#pragma once

#include "ZorvKillApp/ViewModels/KillStudioDesktop.hpp"
#include "ZorvKit/Utilities/ZorvWorkPool.hpp"

#include <chrono>
#include <functional>
#include <mutex>

namespace zorv::app {

// The desktop on this machine. The file manager is asked over D-Bus (FileManager1.ShowItems), else
// `xdg-open` opens the item's folder; terminals start as `x-terminal-emulator` in the folder;
// applications start from their desktop entries. The startup settings are the first program found on
// $PATH of the desktops' startup-applications tools, then of their settings applications, then the
// user's autostart folder (made when missing) through `xdg-open`, when it finds a program for folders, or the file
// manager on the session bus. It waits for xdg-open's verdict, so call it off the GUI thread. File panels and the
// clipboard belong to the widget toolkit, which this library does not link: the app installs them with `setPanels`;
// until it does, every panel answers as if cancelled and a copy changes nothing.
class KillStudioSystemDesktop final : public KillStudioDesktop {
public:
    KillStudioSystemDesktop() = default;
    // `openerVerdictWait`: how long xdg-open may take to say whether anything opens a folder; one still running
    // then counts as having opened it.
    explicit KillStudioSystemDesktop(std::chrono::milliseconds openerVerdictWait)
        : openerVerdictWait_(openerVerdictWait) {}

    struct Panels {
        std::function<std::optional<std::filesystem::path>(const FileRequest&)> chooseSaveLocation;
        std::function<std::optional<std::filesystem::path>(const FileRequest&)> chooseOpenLocation;
        std::function<void(const std::string&)> copyText;
    };

    void setPanels(Panels panels);

    std::optional<std::filesystem::path> chooseSaveLocation(const FileRequest& request) override;
    std::optional<std::filesystem::path> chooseOpenLocation(const FileRequest& request) override;
    void copyText(const std::string& text) override;
    bool revealInFileManager(const std::filesystem::path& path) override;
    void openTerminal(const std::filesystem::path& folder) override;
    void openApplication(const std::filesystem::path& application) override;
    OpenedStartupSettings openStartupSettings() override;
    std::optional<EntryProgram> programOfEntry(const std::filesystem::path& path) override;

private:
    static constexpr int reaperThreads = 32;
    const std::chrono::milliseconds openerVerdictWait_{2000};
    std::mutex mutex_; // guards panels_
    Panels panels_;
    // Waits for the xdg-open runs still going; closed, and joined, as the desktop goes.
    ZorvWorkPool reapers_{reaperThreads};
};

} // namespace zorv::app
