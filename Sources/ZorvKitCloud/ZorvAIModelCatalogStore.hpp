#pragma once

#include "ZorvKit/Utilities/ZorvExecutor.hpp"
#include "ZorvKitCloud/ZorvAIDiscoveredLocalModel.hpp"
#include "ZorvKitCloud/ZorvAIModelRegistry.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// The model catalog as views see it: the current document, its sync metadata, the models found on
// the local servers and whether a refresh runs. Every member is used on the executor's main line; the
// registry's work runs in the background and its results are published back on the main line, each
// assignment announced to the observer (also when the value is the same).
class ZorvAIModelCatalogStore : public std::enable_shared_from_this<ZorvAIModelCatalogStore> {
public:
    static constexpr std::string_view defaultOllamaBaseURL = "http://127.0.0.1:11434";
    static constexpr std::string_view defaultLMStudioBaseURL = "http://127.0.0.1:1234/v1";

    // Starts with the fallback catalog (read from the kit's resources); touches no cache file and no
    // network. The local servers' base addresses are the default ports unless given.
    static std::shared_ptr<ZorvAIModelCatalogStore>
    create(std::shared_ptr<ZorvAIModelRegistry> registry, std::shared_ptr<ZorvExecutor> executor,
           std::string ollamaBaseURL = std::string(defaultOllamaBaseURL),
           std::string lmStudioBaseURL = std::string(defaultLMStudioBaseURL));
    // On the shared registry and the kit's executor; made on first use.
    static std::shared_ptr<ZorvAIModelCatalogStore> shared();

    // Called on the main line after each assignment to a published value.
    void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }

    const ZorvAIModelCatalogDocument& document() const { return document_; }
    const ZorvAIModelSyncMeta& meta() const { return meta_; }
    const std::vector<ZorvAIDiscoveredLocalModel>& discoveredLocalModels() const { return discoveredLocalModels_; }
    bool isSyncing() const { return isSyncing_; }

    void setDocument(ZorvAIModelCatalogDocument document);
    void setMeta(ZorvAIModelSyncMeta meta);
    void setDiscoveredLocalModels(std::vector<ZorvAIDiscoveredLocalModel> models);
    void setIsSyncing(bool syncing);

    // Loads, syncs (forced: ignoring the time-to-live and without an entity tag) and, when asked, asks
    // the local servers, publishing each result. A refresh asked while one runs is dropped: `done`
    // runs at once. Otherwise `done` runs on the main line once the refresh has ended.
    void refresh(bool force, bool discoverLocal, std::function<void()> done = {});

private:
    ZorvAIModelCatalogStore(std::shared_ptr<ZorvAIModelRegistry> registry, std::shared_ptr<ZorvExecutor> executor,
                            std::string ollamaBaseURL, std::string lmStudioBaseURL);
    void changed() const;

    ZorvAIModelCatalogDocument document_;
    ZorvAIModelSyncMeta meta_;
    std::vector<ZorvAIDiscoveredLocalModel> discoveredLocalModels_;
    bool isSyncing_ = false;
    std::shared_ptr<ZorvAIModelRegistry> registry_;
    std::shared_ptr<ZorvExecutor> executor_;
    std::string ollamaBaseURL_;
    std::string lmStudioBaseURL_;
    std::function<void()> observer_;
};

} // namespace zorv
