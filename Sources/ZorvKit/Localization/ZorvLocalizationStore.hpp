#pragma once

#include "ZorvKit/Localization/LoadedLanguageCatalog.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorv {

// Translations for the languages other than English and Turkish, read from language packs, and the
// table of custom overrides that replaces any text. A pack is <code>.json or <code>.json.lzfse in
// one of the search folders; every pack of a language is merged into one catalog on first need and
// kept for the rest of the process. Lookups never fail: a language without packs stays English.
class ZorvLocalizationStore {
public:
    // The process-wide store that `zorvText` reads, with no extra folders.
    static ZorvLocalizationStore& shared();

    // Extra folders are searched before every other, first one first.
    explicit ZorvLocalizationStore(std::vector<std::filesystem::path> searchDirectories = {});
    ZorvLocalizationStore(const ZorvLocalizationStore&) = delete;
    ZorvLocalizationStore& operator=(const ZorvLocalizationStore&) = delete;

    // The maker's suite-wide packs: <application support>/Vantorel/Localizations.
    static std::filesystem::path sharedSuiteLocalizationsDirectory();
    // The user's own packs, which win over everything but extra folders: the folder above plus "Custom".
    static std::filesystem::path customLanguagePacksDirectory();
    // The packs that come with the program: <resources>/Localizations.
    static std::filesystem::path bundledLocalizationsDirectory();

    // What `zorvText` returns for the same arguments (an empty key means none).
    std::string resolve(std::string_view key, std::string_view en, std::string_view tr, ZorvLanguage language);
    std::string string(std::string_view key, std::string_view en, std::string_view tr, ZorvLanguage language) {
        return resolve(key, en, tr, language);
    }

    // Reads the language's packs now unless they are cached (English and Turkish have none).
    void preloadIfNeeded(ZorvLanguage language);

    // Searches `folder` before every other from now on and forgets the cached catalogs.
    void registerSearchDirectory(const std::filesystem::path& folder);

    // Replaces the custom overrides with the strings of one file: a flat object of text to text or a
    // pack (its templates are not used), optionally LZFSE-compressed (".lzfse"). Throws the read error
    // (std::filesystem::filesystem_error), the decompression error (zorv::lzfse::ZorvLZFSEError) or
    // the decoding error (zorv::json::JsonReadError) unchanged and then keeps the overrides it had.
    void loadJSONPack(const std::filesystem::path& file);
    void clearCustomPack();

    // Forgets the cached catalogs, so packs changed on disk are read again.
    void reloadCatalogs();

    // The override for a key, else for the English text; empty overrides never win.
    std::optional<std::string> customOverride(std::string_view key, std::string_view en) const;

    // The merged catalog of a language, read from disk on first need.
    std::shared_ptr<const LoadedLanguageCatalog> catalog(ZorvLanguage language);

    // The search folders, highest precedence first.
    std::vector<std::filesystem::path> candidateDirectories() const;

private:
    std::shared_ptr<const LoadedLanguageCatalog> loadCatalogFromDisk(std::string_view code) const;

    mutable std::mutex lock_; // guards customOverrides_, loadedCatalogs_ and extraSearchDirectories_
    std::map<std::string, std::string> customOverrides_;
    std::unordered_map<std::string, std::shared_ptr<const LoadedLanguageCatalog>> loadedCatalogs_;
    std::vector<std::filesystem::path> extraSearchDirectories_;
};

} // namespace zorv
