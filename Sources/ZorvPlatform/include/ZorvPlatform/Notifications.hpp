#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorv::platform {

// Desktop notifications with action buttons. On Linux they go to the desktop's notification server on
// the session bus (org.freedesktop.Notifications): `Notify` shows one, and the server's
// `ActionInvoked` and `NotificationClosed` signals tell what became of it. Without a session bus or a
// server nothing is shown, and nothing is reported as shown. The server's own display time applies, and
// its sound for a new message when the message asks for one.
class Notifications {
public:
    struct Action {
        std::string key;   // what the server reports when the button is chosen
        std::string label; // the button's text
        bool operator==(const Action&) const = default;
    };

    struct Message {
        std::string appName;
        std::string title;
        std::string body;             // plain text: it reaches the server escaped, so markup in it is shown as written
        std::vector<Action> actions;  // in button order
        std::uint32_t replacesID = 0; // a notification of this program that this one takes the place of
        // Asks the server for the desktop's sound of an arriving message (the sound-name hint
        // "message-new-instant" of the freedesktop sound theme); a server without sounds ignores it.
        bool playsDefaultSound = false;
        bool operator==(const Message&) const = default;
    };

    // The server's id of the shown notification; none when no server took it.
    using Shown = std::function<void(std::optional<std::uint32_t> id)>;

    struct Events {
        std::function<void(std::uint32_t id, const std::string& actionKey)> actionInvoked;
        std::function<void(std::uint32_t id)> closed;
    };

    // Ends an observation when destroyed.
    class Observation {
    public:
        virtual ~Observation() = default;
    };

    virtual ~Notifications() = default;

    // Hands the message to the server without waiting for it; `shown` runs later, on the main loop.
    virtual void notify(const Message& message, Shown shown) = 0;

    // Reports the server's answers on the main loop while the observation lives. Only signals sent by
    // the owner of the server's name count. None without a session bus.
    virtual std::unique_ptr<Observation> observe(Events events) = 0;

    // The session-bus implementation shared by the whole program.
    static Notifications& system();
};

} // namespace zorv::platform
