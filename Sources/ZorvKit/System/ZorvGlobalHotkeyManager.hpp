#pragma once

#include "ZorvKit/System/ZorvHotkeyDescriptor.hpp"
#include "ZorvPlatform/HotKeys.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zorv {

// System-wide keyboard shortcuts whose actions run on the main loop, whichever app is in front.
// Used on the main thread only, so it takes no lock.
class ZorvGlobalHotkeyManager {
public:
    using Action = std::function<void()>;

    // The owner code every hot key of this manager carries: "ZORV", first character most significant.
    static constexpr std::uint32_t signature =
        (std::uint32_t{'Z'} << 24) | (std::uint32_t{'O'} << 16) | (std::uint32_t{'R'} << 8) | std::uint32_t{'V'};

    // Installs the one press handler at once; a handler that cannot be installed is not reported.
    explicit ZorvGlobalHotkeyManager(std::shared_ptr<platform::HotKeys> hotKeys = platform::makeHotKeys());
    // Gives back every hot key and removes the handler; actions still queued then do nothing.
    ~ZorvGlobalHotkeyManager();
    ZorvGlobalHotkeyManager(const ZorvGlobalHotkeyManager&) = delete;
    ZorvGlobalHotkeyManager& operator=(const ZorvGlobalHotkeyManager&) = delete;

    // Takes the next identifier (used up even when the system refuses the key) and registers the
    // hot key; the identifier, or none when refused.
    std::optional<std::uint32_t> registerHotkey(const ZorvHotkeyDescriptor& descriptor, Action action);
    void unregister(std::uint32_t id);
    // Forgets every hot key; identifiers keep counting.
    void unregisterAll();

private:
    // What the press handler answers: presses of other owners are passed on; ours are taken and
    // their action runs later as its own main-loop task.
    platform::HotKeyEventStatus handleHotKeyEvent(const std::optional<platform::HotKeyIdentity>& pressed);

    using Handlers = std::map<std::uint32_t, Action>;

    std::shared_ptr<platform::HotKeys> hotKeys_;
    std::uint32_t nextID_ = 1;
    std::map<std::uint32_t, platform::HotKeys::Reference> hotKeyRefs_;
    // Shared with the queued tasks, which hold it weakly: a task that runs after the manager is gone
    // finds nothing to call.
    std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
    std::optional<platform::HotKeys::HandlerReference> eventHandlerRef_;
};

} // namespace zorv
