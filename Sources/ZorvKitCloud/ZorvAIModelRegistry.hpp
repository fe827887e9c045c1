#pragma once

#include "ZorvKit/System/ZorvHTTPSession.hpp"
#include "ZorvKitCloud/ZorvAIDiscoveredLocalModel.hpp"
#include "ZorvKitCloud/ZorvAIModelCatalogDocument.hpp"
#include "ZorvKitCloud/ZorvAIModelSyncMeta.hpp"
#include "ZorvPlatform/Defaults.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorv {

// The one owner of the AI model catalog outside the views: which catalog is current (memory, the
// disk cache, or a fallback), bringing it up to date from the catalog address with a conditional GET
// at most once per time-to-live, keeping a good reply in the cache folder with atomic replacement,
// and asking the local model servers which models they have.
//
// Nothing is reported to the caller: every read, decode, network or write failure ends in a defined
// outcome (a load falls back, a sync returns what it had, a server is left out, a file keeps its old
// content). `mutex_` guards the in-memory catalog and the cache files; network waits run without it,
// so two overlapping syncs both send and the one that finishes last stands.
class ZorvAIModelRegistry {
public:
    using Date = std::chrono::system_clock::time_point;

    static constexpr std::string_view defaultCatalogURL = "https://vantorel.com/api/v1/ai/models.json";
    static constexpr std::string_view catalogURLDefaultsKey = "com.vantorel.aiModelsURL";
    static constexpr std::string_view catalogURLEnvironmentVariable = "VANTOREL_AI_MODELS_URL";
    static constexpr std::string_view modelsFileName = "models.json";
    static constexpr std::string_view metaFileName = "sync-meta.json";
    static constexpr std::string_view fallbackResourceName = "ai-models-default.json";
    static constexpr std::string_view userAgent = "ZorvKit-AICatalog/1.0";
    static constexpr std::int64_t minimumTTLSeconds = 300;
    static constexpr std::chrono::milliseconds catalogTimeout{8000};
    static constexpr std::chrono::milliseconds discoveryTimeout{1400};
    static constexpr std::size_t maximumCatalogBytes = 8 * 1024 * 1024;
    static constexpr std::size_t maximumDiscoveryBytes = 4 * 1024 * 1024;

    struct SyncResult {
        ZorvAIModelCatalogDocument document;
        ZorvAIModelSyncMeta meta;
        bool updated = false;
    };

    // Without a cache folder: "Vantorel/AI" under Application Support (not made until the first write).
    // Touches no file and no network.
    explicit ZorvAIModelRegistry(
        std::optional<std::filesystem::path> cacheDirectory = std::nullopt,
        std::optional<std::string> remoteURLOverride = std::nullopt,
        ZorvHTTPSession& session = ZorvHTTPSession::shared(),
        platform::Defaults& defaults = platform::Defaults::standard(),
        std::function<Date()> now = [] { return std::chrono::system_clock::now(); });

    static ZorvAIModelRegistry& shared();

    // The first of `override`, VANTOREL_AI_MODELS_URL and the user default that is not blank once
    // trimmed, trimmed; else `defaultCatalogURL`. Read afresh at every call.
    static std::string resolvedCatalogURL(const std::optional<std::string>& override,
                                          platform::Defaults& defaults = platform::Defaults::standard());
    // The catalog among the kit's resources as it stands, else the minimal built-in document.
    static ZorvAIModelCatalogDocument loadBundledFallback(Date now = std::chrono::system_clock::now());

    const std::filesystem::path& cacheDirectory() const { return cacheDirectory_; }
    std::filesystem::path modelsFileURL() const { return cacheDirectory_ / modelsFileName; }
    std::filesystem::path metaFileURL() const { return cacheDirectory_ / metaFileName; }
    std::optional<ZorvAIModelCatalogDocument> inMemoryDocument() const;
    std::optional<ZorvAIModelSyncMeta> inMemoryMeta() const;

    // From memory; the first time from the cache files, else the fallback. Never writes.
    std::pair<ZorvAIModelCatalogDocument, ZorvAIModelSyncMeta> loadCurrent();
    // Blocks while the catalog address answers (at most about 8 s).
    SyncResult syncIfNeeded(bool force);
    // Asks Ollama, then LM Studio; a server that does not answer usably contributes nothing.
    std::vector<ZorvAIDiscoveredLocalModel> discoverLocalModels(std::string_view ollamaBaseURL,
                                                                std::string_view lmStudioBaseURL);

private:
    std::pair<ZorvAIModelCatalogDocument, ZorvAIModelSyncMeta> loadCurrentLocked();
    ZorvAIModelSyncMeta madeMeta(const ZorvAIModelCatalogDocument& document, ZorvAICatalogOrigin origin) const;
    void persistMeta(const ZorvAIModelSyncMeta& meta);
    void persistAtomic(const std::string& data, const std::filesystem::path& target);
    std::optional<std::string> fetchLocal(const std::string& address);

    std::filesystem::path cacheDirectory_;
    std::optional<std::string> remoteURLOverride_;
    ZorvHTTPSession& session_;
    platform::Defaults& defaults_;
    std::function<Date()> now_;
    mutable std::mutex mutex_; // guards the in-memory catalog and reading and writing the cache files
    std::optional<ZorvAIModelCatalogDocument> inMemoryDocument_;
    std::optional<ZorvAIModelSyncMeta> inMemoryMeta_;
};

} // namespace zorv
