/*
 * Keeps bookmark bytes as base64 text in a single defaults entry and turns them back into paths on
 * request. Saving and removing both read the whole map, change one key and write the whole map
 * back under one lock, so two threads cannot lose each other's change. Resolving only copies the
 * map under that lock and asks the platform about each bookmark after releasing it.
 */
#include "ZorvKit/System/ZorvSecurityBookmarkStore.hpp"

#include "ZorvKit/Utilities/ZorvBase64.hpp"
#include "ZorvPlatform/Files.hpp"

#include <algorithm>

namespace zorv {

ZorvSecurityBookmarkStore::ZorvSecurityBookmarkStore(std::string storageKey, platform::Defaults& defaults,
                                                     std::shared_ptr<platform::SecurityBookmarks> bookmarks)
    : storageKey_(std::move(storageKey)), defaults_(defaults), bookmarks_(std::move(bookmarks)) {}

// Takes no lock itself, so the caller must already hold lock_.
std::map<std::string, std::string> ZorvSecurityBookmarkStore::readMap() const {
    std::map<std::string, std::string> map;
    auto stored = defaults_.value(storageKey_);
    if (!stored || !stored->is_object()) {
        return {};
    }
    for (const auto& [path, value] : stored->items()) {
        if (!value.is_string()) {
            return {};
        }
        auto data = base64::decode(value.get_ref<const std::string&>());
        if (!data) {
            return {};
        }
        map.emplace(path, std::move(*data));
    }
    return map;
}

void ZorvSecurityBookmarkStore::writeMap(const std::map<std::string, std::string>& map) {
    auto entry = nlohmann::json::object();
    for (const auto& [path, data] : map) {
        entry[path] = base64::encode(data);
    }
    defaults_.set(storageKey_, entry);
}

void ZorvSecurityBookmarkStore::saveBookmark(const std::filesystem::path& url) {
    // Made outside the lock: creating a bookmark may touch the file system.
    auto data = bookmarks_->createBookmark(url);
    // Two spellings of a path that standardise alike share this key, so saving again replaces the
    // old bookmark.
    auto key = platform::files::standardizedPath(url).string();
    std::lock_guard guard(lock_);
    auto map = readMap();
    map[key] = std::move(data);
    writeMap(map);
}

std::vector<std::filesystem::path> ZorvSecurityBookmarkStore::resolveAllBookmarks() {
    std::map<std::string, std::string> map;
    {
        std::lock_guard guard(lock_);
        map = readMap();
    }
    std::vector<std::filesystem::path> resolved;
    for (const auto& [key, data] : map) {
        if (auto resolution = bookmarks_->resolveBookmark(data)) {
            resolved.push_back(resolution->path);
        }
    }
    // The map is ordered by stored key, but a bookmark may now resolve to another path, so the
    // results need their own sort.
    std::stable_sort(resolved.begin(), resolved.end(),
                     [](const auto& left, const auto& right) { return left.string() < right.string(); });
    return resolved;
}

void ZorvSecurityBookmarkStore::removeBookmark(const std::string& path) {
    std::lock_guard guard(lock_);
    auto map = readMap();
    map.erase(path);
    writeMap(map);
}

} // namespace zorv
