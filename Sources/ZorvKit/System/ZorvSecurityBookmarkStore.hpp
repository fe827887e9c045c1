#pragma once

#include "ZorvPlatform/Defaults.hpp"
#include "ZorvPlatform/SecurityBookmarks.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace zorv {

// Keeps bookmarks of files and folders in one user-defaults entry, so a later run can reach them
// again with the access the user once granted.
//
// The entry under `storageKey` is a JSON object from the standardised path of each bookmarked file
// to its bookmark bytes in base64 text. An entry that is missing, not an object, or holds any value
// that is not base64 text counts as an empty map; the next save or remove overwrites it.
class ZorvSecurityBookmarkStore {
public:
    ZorvSecurityBookmarkStore(
        std::string storageKey, platform::Defaults& defaults,
        std::shared_ptr<platform::SecurityBookmarks> bookmarks = platform::SecurityBookmarks::system());

    // Adds or replaces the bookmark of `url`, keyed by its standardised path. A bookmark that cannot
    // be made throws the platform's error, unchanged, and nothing is stored.
    void saveBookmark(const std::filesystem::path& url);

    // Where the stored bookmarks point now, sorted by path text. Bookmarks that no longer resolve are
    // left out and stay stored; stale ones count as resolved and are not renewed. Starts no access.
    std::vector<std::filesystem::path> resolveAllBookmarks();

    // Removes the entry whose key is exactly `path` (not standardised), and writes the map back even
    // when nothing was removed.
    void removeBookmark(const std::string& path);

    // Runs `body` with access to `url` started, and ends that access afterwards, also when `body`
    // throws. `body` runs even when access could not be started. Returns or rethrows what it does.
    template <class Body> auto withScopedAccess(const std::filesystem::path& url, Body&& body) {
        struct AccessScope {
            platform::SecurityBookmarks& bookmarks;
            const std::filesystem::path& url;
            bool started;
            ~AccessScope() {
                if (started) {
                    bookmarks.stopAccessing(url);
                }
            }
        } scope{*bookmarks_, url, bookmarks_->startAccessing(url)};
        return std::forward<Body>(body)();
    }

    const std::string& storageKey() const { return storageKey_; }

private:
    std::map<std::string, std::string> readMap() const;
    void writeMap(const std::map<std::string, std::string>& map);

    std::string storageKey_;
    platform::Defaults& defaults_;
    std::shared_ptr<platform::SecurityBookmarks> bookmarks_;
    std::mutex lock_; // makes each read-modify-write of the stored map one step
};

} // namespace zorv
