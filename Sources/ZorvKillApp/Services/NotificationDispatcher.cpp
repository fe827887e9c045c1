/*
 * Sends alerts to the notification server and leads a pressed button back to the process the alert
 * was about. The work is done in a shared state object that callbacks reach through weak pointers,
 * so an answer arriving after the dispatcher is gone does nothing. A request counts as unanswered
 * until the server gives it an id; from then on that id leads to the process, until it is
 * forgotten. Configure before posting, or the alert carries no buttons, and set the action
 * callback, or a press has no effect.
 */
#include "ZorvKillApp/Services/NotificationDispatcher.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include <map>
#include <optional>

namespace zorv::app {

namespace {

// The server's notifications this dispatcher still remembers; older ones lose their buttons' effect.
constexpr std::size_t rememberedAlerts = 128;

} // namespace

// Has to be owned by a shared_ptr, as the dispatcher's constructor arranges: otherwise
// weak_from_this gives an empty pointer and the server's answers are lost.
struct NotificationDispatcher::State : std::enable_shared_from_this<State> {
    struct Alert {
        std::int32_t pid = 0;
        std::uint64_t startTime = 0;
    };
    struct Waiting {
        platform::Notifications::Message message;
        Alert alert;
    };

    State(platform::Notifications& notifications, Executor& executor, Clock clock)
        : notifications(notifications), executor(executor), clock(std::move(clock)) {}

    platform::Notifications& notifications;
    Executor& executor;
    Clock clock;
    ActionCallback onNotificationAction;
    bool didRegister = false;
    std::vector<platform::Notifications::Action> buttons; // fixed by the first configuration
    std::unique_ptr<platform::Notifications::Observation> observation;
    std::map<std::uint32_t, Alert> shown;              // by the server's id
    std::map<std::string, std::uint32_t> idsByRequest; // request identifier to the server's id
    // Requests sent and not yet answered, with the newest alert that is to take their place.
    std::map<std::string, std::optional<Waiting>> unanswered;

    // Keeps at most one message per request under way. When A, B and C come quickly under one
    // request, A is sent, B waits, C overwrites B, and once A has id 7, C goes out with replacesID
    // 7; B is never shown.
    void post(const std::string& request, platform::Notifications::Message message, Alert alert) {
        if (auto waiting = unanswered.find(request); waiting != unanswered.end()) {
            waiting->second = Waiting{std::move(message), alert}; // sent once the first has its id
            return;
        }
        if (auto known = idsByRequest.find(request); known != idsByRequest.end()) {
            message.replacesID = known->second;
        }
        // Marked before the call: if an answer arrived inside notify and the mark came after it,
        // nothing would clear the mark and later alerts of this request would wait forever.
        unanswered[request] = std::nullopt;
        std::weak_ptr<State> weak = weak_from_this();
        notifications.notify(message, [weak, request, alert](std::optional<std::uint32_t> id) {
            if (auto self = weak.lock()) {
                self->answered(request, alert, id);
            }
        });
    }

    void answered(const std::string& request, Alert alert, std::optional<std::uint32_t> id) {
        // The entry is taken out before the waiting message is posted, because post would
        // otherwise find it and park the message again.
        std::optional<Waiting> waiting = std::move(unanswered[request]);
        unanswered.erase(request);
        if (id) {
            shown[*id] = alert;
            idsByRequest[request] = *id;
            // The map is ordered by id, so the lowest id goes first: a 129th entry pushes out one
            // alert together with its request identifier.
            while (shown.size() > rememberedAlerts) {
                forget(shown.begin()->first);
            }
        }
        // This also runs when the first message got no id; the waiting one then replaces nothing,
        // unless an earlier id is on record for the request.
        if (waiting) {
            post(request, std::move(waiting->message), waiting->alert);
        }
    }

    void forget(std::uint32_t id) {
        shown.erase(id);
        // Searched by value, since the server names only its own id. An entry left here would
        // later be sent as the replacesID of an alert already forgotten.
        std::erase_if(idsByRequest, [id](const auto& entry) { return entry.second == id; });
    }

    void actionInvoked(std::uint32_t id, const std::string& key) {
        const auto found = shown.find(id);
        if (found == shown.end() || found->second.pid <= 1) {
            return; // not one of ours, or no process to act on
        }
        std::optional<KillAction> action;
        if (key == killActionIdentifier) {
            action = KillAction::killTree; // the whole tree, not only the process
        } else if (key == pauseActionIdentifier) {
            action = KillAction::suspend;
        }
        if (!action) {
            return; // the notification itself was clicked
        }
        // The answer is acknowledged at once; the action runs as its own step on the GUI thread.
        std::weak_ptr<State> weak = weak_from_this();
        // The alert is copied because its entry may be forgotten before this step runs. The
        // callback is looked up only then, so the one set last is called.
        executor.onMain([weak, alert = found->second, action = *action] {
            auto self = weak.lock();
            if (self && self->onNotificationAction) {
                self->onNotificationAction(alert.pid, action, alert.startTime);
            }
        });
    }
};

NotificationDispatcher::NotificationDispatcher(platform::Notifications& notifications, Executor& executor, Clock clock)
    : state_(std::make_shared<State>(notifications, executor, std::move(clock))) {}

NotificationDispatcher::~NotificationDispatcher() = default;

void NotificationDispatcher::setOnNotificationAction(ActionCallback callback) {
    state_->onNotificationAction = std::move(callback);
}

bool NotificationDispatcher::didRegister() const {
    return state_->didRegister;
}

void NotificationDispatcher::configureIfPossible(ZorvLanguage language, bool /*requestPermissionIfEnabled*/) {
    if (state_->didRegister) {
        return; // the buttons keep the titles of the first call until the app restarts
    }
    state_->didRegister = true;
    state_->buttons = {
        {killActionIdentifier, zorvText("Force Kill (SIGKILL)", "Zorla Öldür (SIGKILL)", {}, language)},
        {pauseActionIdentifier, zorvText("Pause (SIGSTOP)", "Duraklat (SIGSTOP)", {}, language)},
    };
    // The state owns the observation, so callbacks that held the state strongly could keep both
    // alive for good.
    std::weak_ptr<State> weak = state_;
    state_->observation = state_->notifications.observe({[weak](std::uint32_t id, const std::string& key) {
                                                             if (auto self = weak.lock()) {
                                                                 self->actionInvoked(id, key);
                                                             }
                                                         },
                                                         [weak](std::uint32_t id) {
                                                             if (auto self = weak.lock()) {
                                                                 self->forget(id);
                                                             }
                                                         }});
}

void NotificationDispatcher::postProcessAlert(const std::string& title, const std::string& body, std::int32_t pid,
                                              std::uint64_t startTime, bool enabled) {
    if (!enabled) {
        return;
    }
    platform::Notifications::Message message;
    message.appName = appName;
    message.title = title;
    message.body = body;
    message.actions = state_->buttons; // none until configured: nobody would hear the answer
    message.playsDefaultSound = true;
    state_->post(requestIdentifier(pid, state_->clock()), std::move(message), {pid, startTime});
}

std::string NotificationDispatcher::requestIdentifier(std::int32_t pid, Date at) {
    // Fractions of a second are cut off: for process 4321, alerts at 1000.2 s and 1000.9 s both
    // give "zorvkill-4321-1000", while one at 1001.0 s gets a new identifier.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
    return "zorvkill-" + std::to_string(pid) + "-" + std::to_string(seconds);
}

} // namespace zorv::app
