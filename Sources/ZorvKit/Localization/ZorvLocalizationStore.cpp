/*
 * Chooses the text to show for a language and reads the language packs behind that choice. A
 * lookup tries the custom overrides, then the two built-in texts, then the language's catalog and
 * its parent's. A catalog is merged from the search folders on first need and cached by language
 * code, while a custom pack replaces the override table in one step. The mutex guards the
 * overrides, the cache and the extra folders. It is not recursive, so the methods that take it
 * must not be called while it is held, and disk reads run without it.
 */
#include "ZorvKit/Localization/ZorvLocalizationStore.hpp"

#include "ZorvKit/Localization/ZorvLocalizationPack.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvLZFSE.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>

namespace zorv {
namespace fs = std::filesystem;

namespace {

// "de.json.lzfse" and "de.json.LZFSE" hold one LZFSE stream of the JSON text.
bool isCompressed(const fs::path& file) {
    // extension() gives just the last suffix, so "de.json.lzfse" yields ".lzfse" and "de.json"
    // yields ".json".
    return text::asciiLowercased(file.extension().string()) == ".lzfse";
}

// One pack file, or none when it is missing, unreadable, damaged or not a pack at all.
std::optional<ZorvLocalizationPack> readPackFile(const fs::path& file) {
    // The error code overload keeps a missing file or an unreachable folder from throwing, since a
    // search folder without this language is the normal case.
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        return std::nullopt;
    }
    auto data = platform::files::read(file);
    if (!data) {
        return std::nullopt;
    }
    if (isCompressed(file)) {
        try {
            data = lzfse::decompress(*data);
        } catch (const std::exception&) {
            // A damaged compressed pack is passed over; the plain one beside it may still serve.
            return std::nullopt;
        }
    }
    return ZorvLocalizationPack::decodeFile(*data);
}

// Unlike readPackFile, which turns failures into none, this reports why the file could not be
// read, because loadJSONPack passes the reason on to its caller.
std::string readOrThrow(const fs::path& file) {
    std::error_code error;
    auto status = fs::status(file, error);
    if (error) {
        throw fs::filesystem_error("cannot read the language pack", file, error);
    }
    // On Linux a directory can be opened as an input stream and fails only when read, so it is
    // refused here with a clear error code.
    if (fs::is_directory(status)) {
        throw fs::filesystem_error("cannot read the language pack", file,
                                   std::make_error_code(std::errc::is_a_directory));
    }
    // Cleared first so that a failed open does not report a leftover value from an earlier call;
    // EIO stands in when the open sets nothing.
    errno = 0;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        throw fs::filesystem_error("cannot read the language pack", file,
                                   std::error_code(errno != 0 ? errno : EIO, std::generic_category()));
    }
    std::ostringstream buffer;
    // For an empty file this sets the fail bit on buffer, not on stream, so the result is an empty
    // string and not an error.
    buffer << stream.rdbuf();
    if (stream.bad()) {
        throw fs::filesystem_error("cannot read the language pack", file, std::make_error_code(std::errc::io_error));
    }
    return buffer.str();
}

} // namespace

// The local static is built on the first call, and the language makes that safe when several
// threads arrive at once.
ZorvLocalizationStore& ZorvLocalizationStore::shared() {
    static ZorvLocalizationStore store;
    return store;
}

ZorvLocalizationStore::ZorvLocalizationStore(std::vector<fs::path> searchDirectories)
    : extraSearchDirectories_(std::move(searchDirectories)) {}

fs::path ZorvLocalizationStore::sharedSuiteLocalizationsDirectory() {
    return platform::paths::applicationSupport() / "Vantorel" / "Localizations";
}

fs::path ZorvLocalizationStore::customLanguagePacksDirectory() {
    return sharedSuiteLocalizationsDirectory() / "Custom";
}

fs::path ZorvLocalizationStore::bundledLocalizationsDirectory() {
    return platform::paths::resources() / "Localizations";
}

std::string ZorvLocalizationStore::resolve(std::string_view key, std::string_view en, std::string_view tr,
                                           ZorvLanguage language) {
    // Overrides come before the language checks, so a custom pack can replace English and Turkish
    // texts too.
    if (auto replaced = customOverride(key, en)) {
        return *replaced;
    }
    if (language == ZorvLanguage::en) {
        return std::string(en);
    }
    if (language == ZorvLanguage::tr) {
        return std::string(tr.empty() ? en : tr);
    }
    // The returned pointer keeps the catalog alive during the lookup, even if another thread
    // clears the cache meanwhile.
    if (auto translated = catalog(language)->lookup(key, en)) {
        return *translated;
    }
    // Only the two country variants borrow a pack: European Portuguese from Brazilian, Traditional
    // Chinese from Simplified. Every other gap stays English.
    if (auto parent = language.fallbackParent()) {
        if (auto translated = catalog(*parent)->lookup(key, en)) {
            return *translated;
        }
    }
    return std::string(en);
}

// Returns a copy made under the lock, since loadJSONPack may replace the table right afterwards.
// An empty override under the key does not end the search: the English text is still tried.
std::optional<std::string> ZorvLocalizationStore::customOverride(std::string_view key, std::string_view en) const {
    std::lock_guard lock(lock_);
    if (customOverrides_.empty()) {
        return std::nullopt;
    }
    if (!key.empty()) {
        if (auto found = customOverrides_.find(std::string(key));
            found != customOverrides_.end() && !found->second.empty()) {
            return found->second;
        }
    }
    if (auto found = customOverrides_.find(std::string(en));
        found != customOverrides_.end() && !found->second.empty()) {
        return found->second;
    }
    return std::nullopt;
}

void ZorvLocalizationStore::preloadIfNeeded(ZorvLanguage language) {
    if (language != ZorvLanguage::en && language != ZorvLanguage::tr) {
        (void)catalog(language);
    }
}

// A language without packs is cached as well, as the empty catalog, so its folders are not
// searched again until reloadCatalogs or registerSearchDirectory clears the cache.
std::shared_ptr<const LoadedLanguageCatalog> ZorvLocalizationStore::catalog(ZorvLanguage language) {
    const std::string code(language.code());
    {
        std::lock_guard lock(lock_);
        if (auto found = loadedCatalogs_.find(code); found != loadedCatalogs_.end()) {
            return found->second;
        }
    }
    // Read without the lock; two threads missing at once both read the same files and the later wins.
    auto loaded = loadCatalogFromDisk(code);
    std::lock_guard lock(lock_);
    loadedCatalogs_[code] = loaded;
    return loaded;
}

// The lock covers just the copy of the extra folders; the three fixed ones need no guard.
// loadCatalogFromDisk walks this list backwards, so the order here decides which pack wins.
std::vector<fs::path> ZorvLocalizationStore::candidateDirectories() const {
    std::vector<fs::path> folders;
    {
        std::lock_guard lock(lock_);
        folders = extraSearchDirectories_;
    }
    folders.push_back(customLanguagePacksDirectory());
    folders.push_back(bundledLocalizationsDirectory());
    folders.push_back(sharedSuiteLocalizationsDirectory());
    return folders;
}

std::shared_ptr<const LoadedLanguageCatalog> ZorvLocalizationStore::loadCatalogFromDisk(std::string_view code) const {
    std::map<std::string, std::string> strings;
    std::map<std::string, std::string> templates;
    auto folders = candidateDirectories();
    // Lowest precedence first, so every later folder replaces what the earlier ones defined.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        for (const char* extension : {".json.lzfse", ".json"}) {
            // The compressed pack is tried first, and the break below then leaves the plain one in
            // the same folder unread. The plain one serves when the compressed one is missing or
            // cannot be decoded.
            auto pack = readPackFile(*folder / (std::string(code) + extension));
            if (!pack) {
                continue;
            }
            for (auto& [source, translated] : pack->strings) {
                // An empty translation counts as not given, so it cannot erase a lower folder's
                // text. If the bundled pack has "Öffnen" for "Open" and the custom pack has "",
                // "Öffnen" stays; a custom "Auf" would replace it.
                if (!translated.empty()) {
                    strings[source] = std::move(translated);
                }
            }
            for (auto& [source, translated] : pack->templates) {
                if (!translated.empty()) {
                    templates[source] = std::move(translated);
                }
            }
            break;
        }
    }
    if (strings.empty() && templates.empty()) {
        return LoadedLanguageCatalog::empty();
    }
    return LoadedLanguageCatalog::build(strings, templates);
}

void ZorvLocalizationStore::registerSearchDirectory(const fs::path& folder) {
    std::lock_guard lock(lock_);
    // A folder that is already listed keeps its place and is not added twice, but the cache is
    // cleared either way.
    if (std::find(extraSearchDirectories_.begin(), extraSearchDirectories_.end(), folder) ==
        extraSearchDirectories_.end()) {
        extraSearchDirectories_.insert(extraSearchDirectories_.begin(), folder);
    }
    loadedCatalogs_.clear();
}

// Reading, unpacking and decoding finish before the lock is taken and the table is replaced, so an
// exception at an earlier step leaves the old overrides in force. The catalog cache can stay,
// because resolve asks the overrides separately.
void ZorvLocalizationStore::loadJSONPack(const fs::path& file) {
    std::string data = readOrThrow(file);
    if (isCompressed(file)) {
        data = lzfse::decompress(data);
    }
    auto value = json::parse(data);
    if (!value) {
        throw json::JsonReadError("the language pack is not valid JSON");
    }
    std::map<std::string, std::string> overrides;
    // The flat form is tried first. A full pack fails it, since its strings and templates are
    // objects and not texts, and is then read as a pack; an error from that second attempt goes to
    // the caller.
    try {
        overrides = ZorvLocalizationPack::readFlatMap(*value);
    } catch (const json::JsonReadError&) {
        overrides = json::read<ZorvLocalizationPack>(*value).strings;
    }
    std::lock_guard lock(lock_);
    customOverrides_ = std::move(overrides);
}

void ZorvLocalizationStore::clearCustomPack() {
    std::lock_guard lock(lock_);
    customOverrides_.clear();
}

void ZorvLocalizationStore::reloadCatalogs() {
    std::lock_guard lock(lock_);
    loadedCatalogs_.clear();
}

} // namespace zorv
