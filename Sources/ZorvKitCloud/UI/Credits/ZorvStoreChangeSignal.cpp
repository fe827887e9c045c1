/*
 * Turns a store's single observer into a Qt signal that many views can connect to. The first
 * request for a store creates the signal object, installs the observer and records both in a map;
 * later requests find that entry. Each announcement is posted to the event loop and merged with
 * those already waiting.
 */
#include "ZorvKitCloud/UI/Credits/ZorvStoreChangeSignal.hpp"

#include "ZorvKitCloud/ZorvAIModelCatalogStore.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountStore.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <map>

namespace zorv {

namespace {

// Neither member owns anything, so an entry does not keep its store alive.
struct Entry {
    std::weak_ptr<void> store;
    QPointer<QObject> signal;
};

// GUI thread only, like the views that ask.
std::map<const void*, Entry>& entries() {
    static std::map<const void*, Entry> all;
    return all;
}

template <typename Store> ZorvStoreChangeSignal* existing(const std::shared_ptr<Store>& store) {
    auto found = entries().find(store.get());
    // The key is a bare address, which a new store may get after an old one is gone. The expired
    // check keeps it from being handed the old store's signal; the caller then overwrites the
    // entry.
    if (found == entries().end() || found->second.store.expired() || found->second.signal.isNull()) {
        return nullptr;
    }
    return static_cast<ZorvStoreChangeSignal*>(found->second.signal.data());
}

} // namespace

void ZorvStoreChangeSignal::announce() {
    // Several changes in one turn give one redraw.
    if (queued_.exchange(true)) {
        return;
    }
    QPointer<ZorvStoreChangeSignal> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) {
                // Cleared before emitting, so a change made while views react queues another
                // redraw.
                self->queued_ = false;
                emit self->changed();
            }
        },
        Qt::QueuedConnection);
}

ZorvStoreChangeSignal& ZorvStoreChangeSignal::of(const std::shared_ptr<ZorvCreditsAccountStore>& store) {
    if (auto* signal = existing(store)) {
        return *signal;
    }
    auto* signal = new ZorvStoreChangeSignal;
    signal->setParent(QCoreApplication::instance());
    QPointer<ZorvStoreChangeSignal> guard(signal);
    store->setObserver([guard] {
        if (guard) {
            guard->announce();
        }
    });
    entries()[store.get()] = Entry{store, signal};
    return *signal;
}

ZorvStoreChangeSignal& ZorvStoreChangeSignal::of(const std::shared_ptr<ZorvAIModelCatalogStore>& store) {
    if (auto* signal = existing(store)) {
        return *signal;
    }
    auto* signal = new ZorvStoreChangeSignal;
    signal->setParent(QCoreApplication::instance());
    QPointer<ZorvStoreChangeSignal> guard(signal);
    store->setObserver([guard] {
        if (guard) {
            guard->announce();
        }
    });
    entries()[store.get()] = Entry{store, signal};
    return *signal;
}

} // namespace zorv
