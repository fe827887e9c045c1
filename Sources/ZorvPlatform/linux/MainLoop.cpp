/*
 * Runs a callable once on GLib's default main context after a delay, with negative delays taken as
 * zero.
 */
#include "ZorvPlatform/MainLoop.hpp"

#include <glib.h>

namespace zorv::platform::mainloop {
namespace {

gboolean runOnce(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void release(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

} // namespace

void schedule(std::chrono::milliseconds delay, std::function<void()> work) {
    auto count = delay.count() < 0 ? 0 : static_cast<guint>(delay.count());
    GSource* source = g_timeout_source_new(count);
    // The source owns the heap copy; GLib calls the release function when the source is destroyed,
    // whether it ran or not.
    g_source_set_callback(source, &runOnce, new std::function<void()>(std::move(work)), &release);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

} // namespace zorv::platform::mainloop
