/*
 * Stands in for security bookmarks with plain paths: the bookmark data is the text of the
 * standardized path, and resolving it checks that an entry is still there. Nothing follows a moved
 * file, and starting or stopping access changes nothing.
 */
#include "ZorvPlatform/SecurityBookmarks.hpp"

#include "ZorvPlatform/Files.hpp"

#include <cerrno>
#include <system_error>

namespace zorv::platform {

namespace fs = std::filesystem;

namespace {

class PathBookmarks final : public SecurityBookmarks {
public:
    std::string createBookmark(const fs::path& path) override {
        auto standardized = files::standardizedPath(path);
        std::error_code error;
        // A dangling link is still something the user picked; only a missing entry cannot be bookmarked.
        if (!fs::exists(fs::symlink_status(standardized, error))) {
            // The exception needs a real code even if the status check set none; other errors,
            // such as a denied directory, are passed on.
            throw std::system_error(error ? error : std::make_error_code(std::errc::no_such_file_or_directory),
                                    "Cannot bookmark " + standardized.string());
        }
        return standardized.string();
    }

    std::optional<Resolution> resolveBookmark(const std::string& data) override {
        fs::path path(data);
        // System calls read a path only up to a zero byte, so "/a\0b" would be checked as "/a".
        if (data.empty() || !path.is_absolute() || data.find('\0') != std::string::npos) {
            return std::nullopt;
        }
        std::error_code error;
        if (!fs::exists(fs::symlink_status(path, error))) {
            return std::nullopt;
        }
        return Resolution{path, false};
    }

    bool startAccessing(const fs::path&) override { return false; }
    void stopAccessing(const fs::path&) override {}
};

} // namespace

std::shared_ptr<SecurityBookmarks> SecurityBookmarks::system() {
    static auto bookmarks = std::make_shared<PathBookmarks>();
    return bookmarks;
}

} // namespace zorv::platform
