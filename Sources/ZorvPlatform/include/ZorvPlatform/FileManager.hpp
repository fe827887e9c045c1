#pragma once

#include <filesystem>
#include <memory>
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

} // namespace zorv::platform
