#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zorv::platform {

// Bookmarks that let a program reach a file or folder again in a later run with the access the user
// granted once.
//
// Linux has no sandbox grants to carry, so a bookmark is the file's standardised absolute path: it
// resolves while something still exists at that path, it is never stale, and there is no access to
// start or stop (`startAccessing` answers false, as it does for a location that needs no grant).
class SecurityBookmarks {
public:
    struct Resolution {
        std::filesystem::path path;
        bool isStale = false;

        bool operator==(const Resolution&) const = default;
    };

    virtual ~SecurityBookmarks() = default;

    // The bookmark bytes of a file or folder. Throws std::system_error when there is nothing at the
    // path to bookmark.
    virtual std::string createBookmark(const std::filesystem::path& path) = 0;

    // Where the bookmark points now; none when it no longer resolves.
    virtual std::optional<Resolution> resolveBookmark(const std::string& data) = 0;

    // Whether access was started; only then is `stopAccessing` owed.
    virtual bool startAccessing(const std::filesystem::path& path) = 0;
    virtual void stopAccessing(const std::filesystem::path& path) = 0;

    // The system's bookmarks, shared by the whole program.
    static std::shared_ptr<SecurityBookmarks> system();
};

} // namespace zorv::platform
