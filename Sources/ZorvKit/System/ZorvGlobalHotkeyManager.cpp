/*
 * Ties system hot keys to actions by a number given out at registration. A press arrives in
 * handleHotKeyEvent, which only queues a task; that task looks the number up again and runs what
 * it finds. Two maps share these numbers, one for the system's references and one for the actions,
 * and they must change together.
 */
#include "ZorvKit/System/ZorvGlobalHotkeyManager.hpp"

#include <utility>

namespace zorv {

ZorvGlobalHotkeyManager::ZorvGlobalHotkeyManager(std::shared_ptr<platform::HotKeys> hotKeys)
    : hotKeys_(std::move(hotKeys)) {
    eventHandlerRef_ = hotKeys_->installHandler(
        [this](const std::optional<platform::HotKeyIdentity>& pressed) { return handleHotKeyEvent(pressed); });
}

ZorvGlobalHotkeyManager::~ZorvGlobalHotkeyManager() {
    unregisterAll();
    // The handler holds a bare pointer to this object, so it has to be removed before the object
    // goes.
    if (eventHandlerRef_) {
        hotKeys_->removeHandler(*eventHandlerRef_);
    }
}

std::optional<std::uint32_t> ZorvGlobalHotkeyManager::registerHotkey(const ZorvHotkeyDescriptor& descriptor,
                                                                     Action action) {
    const std::uint32_t id = nextID_++;
    auto reference = hotKeys_->registerHotKey(descriptor.keyCode, descriptor.carbonModifiers,
                                              platform::HotKeyIdentity{signature, id});
    // A refused key leaves no entry in either map, and its action is dropped.
    if (!reference) {
        return std::nullopt;
    }
    hotKeyRefs_[id] = *reference;
    (*handlers_)[id] = std::move(action);
    return id;
}

void ZorvGlobalHotkeyManager::unregister(std::uint32_t id) {
    if (auto found = hotKeyRefs_.find(id); found != hotKeyRefs_.end()) {
        const auto reference = found->second;
        hotKeyRefs_.erase(found);
        hotKeys_->unregisterHotKey(reference);
    }
    // Erasing an unknown or already removed number does nothing.
    handlers_->erase(id);
}

void ZorvGlobalHotkeyManager::unregisterAll() {
    for (const auto& [id, reference] : hotKeyRefs_) {
        hotKeys_->unregisterHotKey(reference);
    }
    hotKeyRefs_.clear();
    handlers_->clear();
}

platform::HotKeyEventStatus
ZorvGlobalHotkeyManager::handleHotKeyEvent(const std::optional<platform::HotKeyIdentity>& pressed) {
    if (!pressed || pressed->signature != signature) {
        return platform::HotKeyEventStatus::notHandled;
    }
    // The action runs as its own task after the handler has returned; by then the hot key may have
    // been unregistered, and then nothing happens.
    hotKeys_->post([handlers = std::weak_ptr<Handlers>(handlers_), id = pressed->id] {
        // The strong reference keeps the map itself alive while the action runs, even if that
        // action destroys the manager.
        auto current = handlers.lock();
        if (!current) {
            return;
        }
        if (auto found = current->find(id); found != current->end()) {
            // A copy: the action may unregister itself.
            Action action = found->second;
            action();
        }
    });
    // Answered before the action runs, and also when the number no longer has one.
    return platform::HotKeyEventStatus::handled;
}

} // namespace zorv
