/*
 * Grabs key combinations on the X root window and turns their presses into calls to the installed
 * handlers, driven by a GLib source on the default main context. The source's prepare and check
 * steps move events from xcb into pending_, and its dispatch step empties that queue, filters out
 * auto-repeat through held_ and hands real presses to deliverPress. Registration translates a key
 * code and modifiers into X keycodes and masks, so the modifier mapping has to be read before the
 * first grab. When no X session can be opened, connection_ stays null and both handlers and hot
 * keys are refused.
 */
#include "ZorvPlatform/HotKeys.hpp"
#include "ZorvPlatform/MainLoop.hpp"
#include "ZorvPlatform/linux/HotKeyMapping.hpp"
#include "ZorvPlatform/linux/X11Session.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <glib.h>
#include <map>
#include <set>
#include <vector>
#include <xcb/xcb_keysyms.h>

namespace zorv::platform {
namespace {

struct FreeEvent {
    void operator()(xcb_generic_event_t* event) const { std::free(event); }
};
using Event = std::unique_ptr<xcb_generic_event_t, FreeEvent>;

class X11HotKeys;

// A GLib source that turns when the X connection has events, queued by xcb or waiting on the socket.
struct EventSource {
    // Must stay the first member: GLib allocates the whole struct and passes back a GSource
    // pointer, which the callbacks cast to EventSource.
    GSource base;
    X11HotKeys* owner;
    gpointer socket; // the connection's descriptor as the source polls it
};

class X11HotKeys final : public HotKeys {
public:
    X11HotKeys();
    ~X11HotKeys() override;

    std::optional<HandlerReference> installHandler(Handler handler) override {
        if (connection_ == nullptr) {
            return std::nullopt;
        }
        // Handlers and hot keys draw from this one counter, so a number given to a handler is not
        // given to a hot key as well. Counting starts at 1.
        const HandlerReference reference = nextReference_++;
        handlers_.emplace_back(reference, std::move(handler));
        return reference;
    }

    void removeHandler(HandlerReference handler) override {
        std::erase_if(handlers_, [&](const auto& entry) { return entry.first == handler; });
    }

    std::optional<Reference> registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                            HotKeyIdentity identity) override;
    void unregisterHotKey(Reference hotKey) override;

    void post(std::function<void()> task) override {
        mainloop::schedule(std::chrono::milliseconds(0), std::move(task));
    }

    // The event source's steps.
    bool takeQueuedEvents(bool readSocket);
    bool dispatchEvents();

private:
    struct Grab {
        std::vector<xcb_keycode_t> keycodes;
        std::uint16_t modifiers = 0;
        HotKeyIdentity identity;
    };

    void readModifierMapping();
    void ungrab(const Grab& grab);
    void deliverPress(xcb_keycode_t keycode, std::uint16_t state);
    bool nextIsRepeatOf(const xcb_key_release_event_t& release);

    std::unique_ptr<x11::Session> session_;
    // Borrowed from session_, which closes it. Null means that no session was opened.
    xcb_connection_t* connection_ = nullptr;
    xcb_key_symbols_t* symbols_ = nullptr;
    x11::ModifierMasks masks_;
    GSource* source_ = nullptr;
    // Events in arrival order. Prepare and check append to it, dispatch takes from the front, and
    // nextIsRepeatOf may append while dispatch is running.
    std::deque<Event> pending_;
    std::uint64_t nextReference_ = 1;
    std::map<Reference, Grab> grabs_;
    std::vector<std::pair<HandlerReference, Handler>> handlers_;
    std::set<xcb_keycode_t> held_; // grabbed keys that are down, so auto-repeat does not count as new presses
};

// Looks only at what xcb has already read, since a reply awaited elsewhere on this connection can
// pull events off the socket and leave nothing for the poll to notice. The timeout of -1 lets the
// loop sleep until the descriptor or another source wakes it.
gboolean prepareSource(GSource* source, gint* timeout) {
    *timeout = -1;
    return reinterpret_cast<EventSource*>(source)->owner->takeQueuedEvents(false);
}

gboolean checkSource(GSource* source) {
    // The socket is read only when the poll found something there (at most loop checks nothing came);
    // what came with a reply read meanwhile already waits in the queue.
    auto* events = reinterpret_cast<EventSource*>(source);
    return events->owner->takeQueuedEvents(g_source_query_unix_fd(source, events->socket) != 0);
}

gboolean dispatchSource(GSource* source, GSourceFunc, gpointer) {
    return reinterpret_cast<EventSource*>(source)->owner->dispatchEvents() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

GSourceFuncs sourceFuncs = {prepareSource, checkSource, dispatchSource, nullptr, nullptr, nullptr};

X11HotKeys::X11HotKeys() {
    session_ = x11::Session::open();
    if (!session_) {
        return;
    }
    connection_ = session_->connection();
    symbols_ = xcb_key_symbols_alloc(connection_);
    readModifierMapping();
    // GLib allocates the extra room for the owner and socket fields from this size. No finalizer
    // is needed because those fields own nothing.
    source_ = g_source_new(&sourceFuncs, sizeof(EventSource));
    reinterpret_cast<EventSource*>(source_)->owner = this;
    reinterpret_cast<EventSource*>(source_)->socket = g_source_add_unix_fd(
        source_, xcb_get_file_descriptor(connection_), static_cast<GIOCondition>(G_IO_IN | G_IO_ERR | G_IO_HUP));
    g_source_attach(source_, g_main_context_default());
}

X11HotKeys::~X11HotKeys() {
    if (source_ != nullptr) {
        // The source goes first, so the loop cannot call back into an object being torn down.
        // Destroying is harmless if dispatch already removed the source, and the reference from
        // g_source_new still has to be dropped.
        g_source_destroy(source_);
        g_source_unref(source_);
    }
    for (const auto& [reference, grab] : grabs_) {
        ungrab(grab);
    }
    if (connection_ != nullptr) {
        // Ungrab requests only sit in xcb's output buffer until flushed. All of this runs before
        // session_, a member, is destroyed and closes the connection.
        xcb_flush(connection_);
    }
    if (symbols_ != nullptr) {
        xcb_key_symbols_free(symbols_);
    }
}

void X11HotKeys::readModifierMapping() {
    auto* reply = xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr);
    if (reply == nullptr) {
        return;
    }
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    std::array<std::vector<x11::Keysym>, 8> keysymsByModifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int slot = 0; slot < perModifier; ++slot) {
            // The reply is a flat table with perModifier slots for each of the eight modifiers.
            // With 4 slots each, modifier 2, slot 1 is entry 2 * 4 + 1 = 9. A keycode of 0 marks
            // an unused slot.
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + slot];
            if (keycode == 0) {
                continue;
            }
            for (int column = 0; column < 4; ++column) {
                if (xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols_, keycode, column)) {
                    keysymsByModifier[modifier].push_back(keysym);
                }
            }
        }
    }
    std::free(reply);
    masks_ = x11::modifierMasks(keysymsByModifier);
}

std::optional<HotKeys::Reference> X11HotKeys::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                             HotKeyIdentity identity) {
    if (connection_ == nullptr) {
        return std::nullopt;
    }
    const auto keysym = x11::keysymForKeyCode(keyCode);
    const auto xModifiers = x11::xModifiers(modifiers, masks_);
    if (!keysym || !xModifiers) {
        return std::nullopt;
    }
    Grab grab{{}, *xModifiers, identity};
    // One keysym can sit on several keys, and each of them is grabbed. The returned array ends
    // with XCB_NO_SYMBOL and belongs to the caller, hence the free.
    if (xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(symbols_, *keysym)) {
        for (const xcb_keycode_t* code = keycodes; *code != XCB_NO_SYMBOL; ++code) {
            grab.keycodes.push_back(*code);
        }
        std::free(keycodes);
    }
    if (grab.keycodes.empty()) {
        return std::nullopt;
    }

    std::vector<xcb_void_cookie_t> cookies;
    // X matches a grab against the exact modifier state, so every keycode is grabbed once per
    // variant from lockVariants: 2 keycodes with 4 variants make 8 requests. All are sent before
    // the first answer is awaited, which saves a round trip for each.
    for (xcb_keycode_t keycode : grab.keycodes) {
        for (std::uint16_t variant : x11::lockVariants(grab.modifiers, masks_)) {
            cookies.push_back(xcb_grab_key_checked(connection_, 0, session_->root(), variant, keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    bool refused = false;
    // Each cookie is checked even after a refusal, so every error is collected and freed. One
    // refused variant refuses the whole hot key.
    for (const auto& cookie : cookies) {
        // Another client holding the same combination answers with BadAccess.
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
            refused = true;
            std::free(error);
        }
    }
    if (refused) {
        // Ungrabbing touches only this client's grabs, never the other holder's.
        ungrab(grab);
        xcb_flush(connection_);
        return std::nullopt;
    }
    const Reference reference = nextReference_++;
    grabs_.emplace(reference, std::move(grab));
    return reference;
}

void X11HotKeys::unregisterHotKey(Reference hotKey) {
    auto found = grabs_.find(hotKey);
    if (found == grabs_.end()) {
        return;
    }
    ungrab(found->second);
    xcb_flush(connection_);
    for (xcb_keycode_t keycode : found->second.keycodes) {
        // A keycode left in held_ without its release arriving would make the first press after a
        // new registration look like auto-repeat.
        held_.erase(keycode);
    }
    grabs_.erase(found);
}

void X11HotKeys::ungrab(const Grab& grab) {
    for (xcb_keycode_t keycode : grab.keycodes) {
        for (std::uint16_t variant : x11::lockVariants(grab.modifiers, masks_)) {
            xcb_ungrab_key(connection_, keycode, session_->root(), variant);
        }
    }
}

bool X11HotKeys::takeQueuedEvents(bool readSocket) {
    while (xcb_generic_event_t* event =
               readSocket ? xcb_poll_for_event(connection_) : xcb_poll_for_queued_event(connection_)) {
        pending_.emplace_back(event);
    }
    // A broken connection also dispatches, so the source can remove itself.
    return !pending_.empty() || xcb_connection_has_error(connection_) != 0;
}

bool X11HotKeys::nextIsRepeatOf(const xcb_key_release_event_t& release) {
    // The matching press may not have been read yet, so the socket is polled once without
    // blocking. If nothing has come by then, the release counts as a real one.
    if (pending_.empty()) {
        takeQueuedEvents(true);
    }
    if (pending_.empty() || (pending_.front()->response_type & 0x7f) != XCB_KEY_PRESS) {
        return false;
    }
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(pending_.front().get());
    return press->detail == release.detail && press->time == release.time;
}

bool X11HotKeys::dispatchEvents() {
    while (!pending_.empty()) {
        Event event = std::move(pending_.front());
        pending_.pop_front();
        // The top bit only marks events sent by another client, so it is masked off before the
        // type is compared. Errors have type 0 and fall to the default case.
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS: {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
            // Only the insertion that adds the keycode delivers. Press 38 is delivered and held; a
            // release and press of 38 both at time 5000 are swallowed as a pair and leave it held;
            // a release without such a press erases it, and the next press is delivered again.
            if (held_.insert(press->detail).second) {
                deliverPress(press->detail, press->state);
            }
            break;
        }
        case XCB_KEY_RELEASE: {
            // Auto-repeat sends a release and a press with the same time while the key stays down.
            const auto* release = reinterpret_cast<const xcb_key_release_event_t*>(event.get());
            if (nextIsRepeatOf(*release)) {
                pending_.pop_front();
            } else {
                held_.erase(release->detail);
            }
            break;
        }
        case XCB_MAPPING_NOTIFY: {
            auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event.get());
            // Refreshes the keysym table, so later registrations find keycodes under the new
            // layout.
            xcb_refresh_keyboard_mapping(symbols_, mapping);
            break;
        }
        default:
            break;
        }
    }
    return xcb_connection_has_error(connection_) == 0;
}

void X11HotKeys::deliverPress(xcb_keycode_t keycode, std::uint16_t state) {
    // Reduces the event's state to the bits that a grab's own modifiers are compared with, since
    // the state can also carry lock bits.
    const std::uint16_t modifiers = x11::significantModifiers(state, masks_);
    auto grab = std::find_if(grabs_.begin(), grabs_.end(), [&](const auto& entry) {
        const auto& codes = entry.second.keycodes;
        return entry.second.modifiers == modifiers && std::find(codes.begin(), codes.end(), keycode) != codes.end();
    });
    if (grab == grabs_.end()) {
        return;
    }
    // Copied out because a handler may unregister this hot key, which would leave the iterator
    // into grabs_ dangling.
    const HotKeyIdentity identity = grab->second.identity;
    // A handler may change the handlers or the hot keys; ask the handlers present at the press.
    const auto handlers = handlers_;
    // The handler installed last is asked first, and the first one to answer handled ends the
    // round.
    for (auto handler = handlers.rbegin(); handler != handlers.rend(); ++handler) {
        if (handler->second(identity) == HotKeyEventStatus::handled) {
            break;
        }
    }
}

} // namespace

// Returns an object even without an X server; its installHandler and registerHotKey then answer
// nullopt.
std::shared_ptr<HotKeys> makeHotKeys() {
    return std::make_shared<X11HotKeys>();
}

} // namespace zorv::platform
