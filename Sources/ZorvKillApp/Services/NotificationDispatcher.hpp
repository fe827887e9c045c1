#pragma once

#include "ZorvKillApp/Services/Executor.hpp"
#include "ZorvKillCore/Models/KillAction.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvPlatform/Notifications.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zorv::app {

// Posts the app's desktop alerts about a process, each with a kill and a pause button, and turns the
// button the user chooses into a process action on the GUI thread. An alert remembers the start
// time its process had, so the action can tell the process from a later one under the same id.
//
// The desktop's notification server has no categories or permission: configuring starts listening
// for its answers and fixes the buttons' titles in the language of that first call; without a session
// bus every operation quietly does nothing. Lives on the GUI thread.
class NotificationDispatcher {
public:
    static constexpr const char* killActionIdentifier = "ZORVKILL_ACTION_KILL";
    static constexpr const char* pauseActionIdentifier = "ZORVKILL_ACTION_PAUSE";
    static constexpr const char* appName = "ZorvKill";

    // The process id, the action, and the start time the process had when the alert was posted
    // (0 when it was not known).
    using ActionCallback = std::function<void(std::int32_t pid, KillAction action, std::uint64_t startTime)>;
    using Clock = std::function<Date()>;

    explicit NotificationDispatcher(
        platform::Notifications& notifications, Executor& executor,
        Clock clock = [] { return std::chrono::system_clock::now(); });
    ~NotificationDispatcher();
    NotificationDispatcher(const NotificationDispatcher&) = delete;
    NotificationDispatcher& operator=(const NotificationDispatcher&) = delete;

    void setOnNotificationAction(ActionCallback callback);

    // The first call listens for the server's answers and fixes the buttons' titles in `language`;
    // later calls change nothing. No permission is ever asked: the desktop has none to give.
    void configureIfPossible(ZorvLanguage language, bool requestPermissionIfEnabled);
    bool didRegister() const;

    // Shows one alert unless `enabled` is false. An alert for the same process in the same second
    // (the same request identifier) takes the place of the earlier one.
    void postProcessAlert(const std::string& title, const std::string& body, std::int32_t pid, std::uint64_t startTime,
                          bool enabled);

    // "zorvkill-" + pid + "-" + whole seconds since 1970.
    static std::string requestIdentifier(std::int32_t pid, Date at);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace zorv::app
