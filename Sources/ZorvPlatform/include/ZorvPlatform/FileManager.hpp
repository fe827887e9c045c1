#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorv::platform {

// The desktop's file manager.
class FileManager {
public:
    virtual ~FileManager() = default;

    // Opens a file manager window with the items selected (org.freedesktop.FileManager1.ShowItems on the
    // session bus). False when there is no session bus or no file manager answers.
    virtual bool showItems(const std::vector<std::filesystem::path>& items) = 0;

    // The desktop's file manager, shared by the whole program.
    static std::shared_ptr<FileManager> system();
};

// The application the desktop opens folders with (its default for inode/directory, what the desktop's
// opener xdg-open starts for a folder): its desktop-entry id and shown name, and whether it is a web
// browser. None when no application is set up for folders; the opener then falls back to a web browser.
struct FolderOpener {
    std::string id;
    std::string name;
    bool isWebBrowser = false;

    bool operator==(const FolderOpener&) const = default;
};
std::optional<FolderOpener> folderOpener();

} // namespace zorv::platform
