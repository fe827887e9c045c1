#include "ZorvPlatform/SecurityBookmarks.hpp"

#include <cerrno>
#include <system_error>

namespace zorv::platform {

namespace fs = std::filesystem;

fs::path standardizedPath(const fs::path& path) {
    std::error_code error;
    auto absolute = fs::absolute(path, error);
    if (error) {
        absolute = path;
    }
    auto text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

namespace {

class PathBookmarks final : public SecurityBookmarks {
public:
    std::string createBookmark(const fs::path& path) override {
        auto standardized = standardizedPath(path);
        std::error_code error;
        // A dangling link is still something the user picked; only a missing entry cannot be bookmarked.
        if (!fs::exists(fs::symlink_status(standardized, error))) {
            throw std::system_error(error ? error : std::make_error_code(std::errc::no_such_file_or_directory),
                                    "Cannot bookmark " + standardized.string());
        }
        return standardized.string();
    }

    std::optional<Resolution> resolveBookmark(const std::string& data) override {
        fs::path path(data);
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
