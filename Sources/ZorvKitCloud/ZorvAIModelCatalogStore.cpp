/*
 * Keeps the catalog state that views read and runs its refresh. The published values change on the
 * executor's main line, while refresh sends the registry's blocking work to the background and
 * queues each result back as a step that calls the setters. Each setter stores its value and then
 * notifies the observer, so one refresh causes several notifications. The syncing flag admits one
 * refresh at a time.
 */
#include "ZorvKitCloud/ZorvAIModelCatalogStore.hpp"

namespace zorv {

ZorvAIModelCatalogStore::ZorvAIModelCatalogStore(std::shared_ptr<ZorvAIModelRegistry> registry,
                                                 std::shared_ptr<ZorvExecutor> executor, std::string ollamaBaseURL,
                                                 std::string lmStudioBaseURL)
    : document_(ZorvAIModelRegistry::loadBundledFallback()), registry_(std::move(registry)),
      executor_(std::move(executor)), ollamaBaseURL_(std::move(ollamaBaseURL)),
      lmStudioBaseURL_(std::move(lmStudioBaseURL)) {
    // The built-in address, not the resolved one: nothing has been synced yet.
    meta_.sourceUrl = std::string(ZorvAIModelRegistry::defaultCatalogURL);
    meta_.origin = ZorvAICatalogOrigin::bundled;
}

std::shared_ptr<ZorvAIModelCatalogStore> ZorvAIModelCatalogStore::create(std::shared_ptr<ZorvAIModelRegistry> registry,
                                                                         std::shared_ptr<ZorvExecutor> executor,
                                                                         std::string ollamaBaseURL,
                                                                         std::string lmStudioBaseURL) {
    // Plain new is used because the constructor is private and std::make_shared could not reach
    // it. A shared_ptr must own the store, or weak_from_this in refresh would give an empty
    // pointer.
    return std::shared_ptr<ZorvAIModelCatalogStore>(new ZorvAIModelCatalogStore(
        std::move(registry), std::move(executor), std::move(ollamaBaseURL), std::move(lmStudioBaseURL)));
}

std::shared_ptr<ZorvAIModelCatalogStore> ZorvAIModelCatalogStore::shared() {
    // The registry is a static object, so its deleter does nothing; the default one would delete
    // memory that new never allocated. The store is never freed, so it outlasts the destruction of
    // statics at exit.
    static auto* store = new std::shared_ptr<ZorvAIModelCatalogStore>(
        create(std::shared_ptr<ZorvAIModelRegistry>(&ZorvAIModelRegistry::shared(), [](ZorvAIModelRegistry*) {}),
               ZorvExecutor::standard()));
    return *store;
}

void ZorvAIModelCatalogStore::changed() const {
    if (observer_) {
        observer_();
    }
}

void ZorvAIModelCatalogStore::setDocument(ZorvAIModelCatalogDocument document) {
    document_ = std::move(document);
    changed();
}

void ZorvAIModelCatalogStore::setMeta(ZorvAIModelSyncMeta meta) {
    meta_ = std::move(meta);
    changed();
}

void ZorvAIModelCatalogStore::setDiscoveredLocalModels(std::vector<ZorvAIDiscoveredLocalModel> models) {
    discoveredLocalModels_ = std::move(models);
    changed();
}

void ZorvAIModelCatalogStore::setIsSyncing(bool syncing) {
    isSyncing_ = syncing;
    changed();
}

void ZorvAIModelCatalogStore::refresh(bool force, bool discoverLocal, std::function<void()> done) {
    if (isSyncing_) {
        if (done) {
            done();
        }
        return;
    }
    // Set before any work is queued, so a second call, even one made by the observer during this
    // very notification, already finds the flag.
    setIsSyncing(true);
    // Queued steps hold the store weakly: it holds its executor, so a strong hold from a step still
    // queued there would keep both alive for ever.
    // The executor is held weakly for the same reason: a step queued on it must not keep it alive.
    std::weak_ptr<ZorvAIModelCatalogStore> weakStore = weak_from_this();
    std::weak_ptr<ZorvExecutor> weakExecutor = executor_;
    auto onStore = [weakExecutor, weakStore](std::function<void(ZorvAIModelCatalogStore&)> step) {
        auto executor = weakExecutor.lock();
        if (!executor) {
            return;
        }
        executor->onMain([weakStore, step = std::move(step)] {
            if (auto store = weakStore.lock()) {
                step(*store);
            }
        });
    };
    executor_->background([weakStore, onStore, force, discoverLocal, done = std::move(done)] {
        // This strong hold lasts until the background work ends, so the store outlives the
        // blocking calls below; if it is already gone, the work is not started.
        auto self = weakStore.lock();
        if (!self) {
            return;
        }
        // Published ahead of the sync so that views have the cached or bundled catalog while the
        // request is still under way.
        auto current = self->registry_->loadCurrent();
        onStore([current](ZorvAIModelCatalogStore& store) {
            store.setDocument(current.first);
            store.setMeta(current.second);
        });
        auto synced = self->registry_->syncIfNeeded(force);
        onStore([synced](ZorvAIModelCatalogStore& store) {
            store.setDocument(synced.document);
            store.setMeta(synced.meta);
        });
        if (discoverLocal) {
            auto models = self->registry_->discoverLocalModels(self->ollamaBaseURL_, self->lmStudioBaseURL_);
            onStore([models](ZorvAIModelCatalogStore& store) { store.setDiscoveredLocalModels(models); });
        }
        onStore([done](ZorvAIModelCatalogStore& store) {
            // The flag is cleared before done runs, so done may itself start another refresh.
            store.setIsSyncing(false);
            if (done) {
                done();
            }
        });
    });
}

} // namespace zorv
