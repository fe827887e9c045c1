#pragma once

#include <cstdint>

// What every process this program starts gets before its own program runs, whichever way it is started
// (`ChildProcess`, `startDetached`, the launches through GIO, the stop watcher): none of this
// program's descriptors past the standard three, and the soft limit on open descriptors this program was
// started with. A signal hold raises that limit for a while (`ProcessControl::holdForSignals`); a program
// started meanwhile, from any thread, must not keep the raised one for the rest of its life.
//
// The limit to give back is read once, before `main`, where the system keeps it for this process: no hold
// can have raised it yet, and nothing else in this program changes it. So no holder needs to be asked,
// and the functions below may run between fork and exec, where nothing may be locked or allocated.
namespace zorv::platform::childstart {

// The soft limit on open descriptors this program was started with.
std::uint64_t usualDescriptorLimit() noexcept;

// Sets the soft limit back to `usualDescriptorLimit` (as far as the hard limit lets it). For the child,
// between fork and exec: async-signal-safe.
void restoreUsualDescriptorLimit() noexcept;

// Marks every open descriptor from `lowest` up close-on-exec, so that the program the child runs gets
// none of them while the child's own until then (a pipe that tells the parent whether exec worked) still
// work. For the child, between fork and exec: async-signal-safe.
void closeOnExecFrom(int lowest) noexcept;

// Both of the above for a child about to run another program: the descriptors from 3 up close on exec,
// and the usual limit is back. Fits GLib's child setup (and a QProcess child-process modifier).
void prepareChild() noexcept;

} // namespace zorv::platform::childstart
