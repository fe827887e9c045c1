#pragma once

#include <QObject>
#include <atomic>
#include <memory>

namespace zorv {

class ZorvCreditsAccountStore;
class ZorvAIModelCatalogStore;

// The stores announce changes to one observer each; this object takes that place for every view of a
// store and emits `changed` on the GUI thread (queued, so a view never redraws inside a store call).
// One per store, made on first use and kept while the store lives. The views expect the store's main
// line to be the GUI thread, as it is when the host gives the store a GUI-thread executor.
class ZorvStoreChangeSignal : public QObject {
    Q_OBJECT
public:
    static ZorvStoreChangeSignal& of(const std::shared_ptr<ZorvCreditsAccountStore>& store);
    static ZorvStoreChangeSignal& of(const std::shared_ptr<ZorvAIModelCatalogStore>& store);

signals:
    void changed();

private:
    ZorvStoreChangeSignal() = default;
    void announce();

    // Set from the store's line, cleared on the GUI thread.
    std::atomic<bool> queued_ = false;
};

} // namespace zorv
