#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zorv::platform {

// Named announcements between programs of the suite (the data-changed, command and telemetry
// notices). On Linux they travel as one D-Bus signal on the session bus: path /com/vantorel/Suite,
// interface com.vantorel.Suite, member Notify, arguments (name, object). Posting without a session
// bus does nothing and reports nothing.
class Announcements {
public:
    using Observer = std::function<void(const std::string& name, const std::string& object)>;

    // Ends an observation when destroyed.
    class Observation {
    public:
        virtual ~Observation() = default;
    };

    virtual ~Announcements() = default;

    // Sends the announcement and waits until it has left this process (the tool exits right after).
    virtual void post(const std::string& name, const std::string& object = {}) = 0;

    // Calls `observer` for every announcement named `name`, on the main loop of the calling thread
    // (the GLib main context that Qt also runs). None when there is no session bus.
    virtual std::unique_ptr<Observation> observe(const std::string& name, Observer observer) = 0;

    // The session-bus implementation shared by the whole program.
    static Announcements& system();
};

} // namespace zorv::platform
