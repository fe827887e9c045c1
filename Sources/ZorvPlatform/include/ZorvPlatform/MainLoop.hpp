#pragma once

#include <chrono>
#include <functional>

// The program's main loop: the GLib default main context, which Qt's event loop also runs. Work
// handed here runs on the main thread once the loop turns.
namespace zorv::platform::mainloop {

// Runs `work` once on the main loop after `delay`. Safe from any thread.
void schedule(std::chrono::milliseconds delay, std::function<void()> work);

} // namespace zorv::platform::mainloop
