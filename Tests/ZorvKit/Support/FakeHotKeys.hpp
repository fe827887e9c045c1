/*
 * Stands in for the platform's hot keys, keeping everything in memory so that a test can play the
 * system's part. Code under test installs handlers, registers keys and posts tasks through the
 * interface; the test then calls press() and runTasks() and inspects the public containers.
 * Nothing posted runs by itself, so work deferred by a handler takes effect only once the test
 * calls runTasks().
 */
#pragma once

#include "ZorvPlatform/HotKeys.hpp"

#include <deque>
#include <map>
#include <set>
#include <vector>

namespace zorv::testing {

// Hot keys without a display: registrations are recorded, presses are made by the test, and posted
// tasks wait until the test runs them.
class FakeHotKeys final : public platform::HotKeys {
public:
    struct Registration {
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        platform::HotKeyIdentity identity;
    };

    // Filled by the test to make registration of these key codes fail, whatever the modifiers.
    std::set<std::uint32_t> refusedKeyCodes;
    std::map<Reference, Registration> registered;
    // Records each call in order, including repeated ones and references that were not registered.
    std::vector<Reference> unregistered;
    std::vector<std::pair<HandlerReference, Handler>> handlers;
    std::deque<std::function<void()>> tasks;

    std::optional<HandlerReference> installHandler(Handler handler) override {
        handlers.emplace_back(nextReference_, std::move(handler));
        return nextReference_++;
    }
    void removeHandler(HandlerReference handler) override {
        std::erase_if(handlers, [&](const auto& entry) { return entry.first == handler; });
    }
    std::optional<Reference> registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                            platform::HotKeyIdentity identity) override {
        if (refusedKeyCodes.contains(keyCode)) {
            return std::nullopt;
        }
        registered[nextReference_] = {keyCode, modifiers, identity};
        return nextReference_++;
    }
    void unregisterHotKey(Reference hotKey) override {
        unregistered.push_back(hotKey);
        registered.erase(hotKey);
    }
    void post(std::function<void()> task) override { tasks.push_back(std::move(task)); }

    // A press as the system reports it: the handlers are asked newest first.
    platform::HotKeyEventStatus press(const std::optional<platform::HotKeyIdentity>& identity) {
        // The walk stops at the first handler that reports the press as handled. Handlers must not
        // be installed or removed during it, since that could invalidate the iterator.
        for (auto handler = handlers.rbegin(); handler != handlers.rend(); ++handler) {
            if (handler->second(identity) == platform::HotKeyEventStatus::handled) {
                return platform::HotKeyEventStatus::handled;
            }
        }
        return platform::HotKeyEventStatus::notHandled;
    }

    void runTasks() {
        while (!tasks.empty()) {
            // The task leaves the queue before it runs, so it may post more tasks; those run in
            // the same call.
            auto task = std::move(tasks.front());
            tasks.pop_front();
            task();
        }
    }

private:
    // Handlers and hot keys draw from one counter, so no number stands for both.
    std::uint64_t nextReference_ = 1;
};

} // namespace zorv::testing
