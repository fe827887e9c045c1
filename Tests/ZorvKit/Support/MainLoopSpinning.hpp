#pragma once

#include <chrono>
#include <gio/gio.h>
#include <thread>

namespace zorv::testing {

// Runs the main loop (the GLib default context) until `done` holds or the time is up.
template <class Done> bool spinMainLoopUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(3)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        if (!g_main_context_iteration(nullptr, FALSE)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return done();
}

// Runs the main loop for a while, so work that should not happen gets its chance to show.
inline void spinMainLoopFor(std::chrono::milliseconds duration) {
    spinMainLoopUntil([] { return false; }, duration);
}

} // namespace zorv::testing
