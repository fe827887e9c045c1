#include "ZorvKillApp/Services/KillStudioSystemDesktop.hpp"

#include "ZorvPlatform/AppLauncher.hpp"
#include "ZorvPlatform/FileManager.hpp"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <system_error>

namespace zorv::app {

namespace {

QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

void KillStudioSystemDesktop::setPanels(Panels panels) {
    std::lock_guard lock(mutex_);
    panels_ = std::move(panels);
}

std::optional<std::filesystem::path> KillStudioSystemDesktop::chooseSaveLocation(const FileRequest& request) {
    std::function<std::optional<std::filesystem::path>(const FileRequest&)> panel;
    {
        std::lock_guard lock(mutex_);
        panel = panels_.chooseSaveLocation;
    }
    return panel ? panel(request) : std::nullopt;
}

std::optional<std::filesystem::path> KillStudioSystemDesktop::chooseOpenLocation(const FileRequest& request) {
    std::function<std::optional<std::filesystem::path>(const FileRequest&)> panel;
    {
        std::lock_guard lock(mutex_);
        panel = panels_.chooseOpenLocation;
    }
    return panel ? panel(request) : std::nullopt;
}

void KillStudioSystemDesktop::copyText(const std::string& text) {
    std::function<void(const std::string&)> copy;
    {
        std::lock_guard lock(mutex_);
        copy = panels_.copyText;
    }
    if (copy) {
        copy(text);
    }
}

bool KillStudioSystemDesktop::revealInFileManager(const std::filesystem::path& path) {
    if (platform::FileManager::system()->showItems({path})) {
        return true;
    }
    // Without a file manager on the bus, the folder opens in whatever handles folders.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {qtPath(path.parent_path())});
}

void KillStudioSystemDesktop::openTerminal(const std::filesystem::path& folder) {
    QProcess::startDetached(QStringLiteral("x-terminal-emulator"), {}, qtPath(folder));
}

void KillStudioSystemDesktop::openApplication(const std::filesystem::path& application) {
    platform::makeAppLauncher()->openApplication(application, [](std::optional<std::string>) {});
}

void KillStudioSystemDesktop::openStartupSettings() {
    // No desktop-wide way exists; the GNOME tool is the common one, and where it is missing nothing opens.
    QProcess::startDetached(QStringLiteral("gnome-session-properties"), {});
}

std::optional<std::string> KillStudioSystemDesktop::bundleIdentifierAt(const std::filesystem::path& path) {
    std::error_code error;
    if (path.extension() != ".desktop" || !std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    return path.filename().string();
}

} // namespace zorv::app
