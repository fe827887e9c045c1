#include "ZorvPlatform/Accessibility.hpp"
#include "ZorvPlatform/linux/X11Session.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <vector>

namespace zorv::platform {
namespace {

class X11AppResponsivenessProbe final : public AppResponsivenessProbe {
public:
    // Asked at every refresh: the answer comes from the kept window list's connection, without reading
    // the list.
    bool isAvailable() override { return windows_.reachable(); }

    ProbeResult probe(int32_t pid, float timeoutSeconds) override {
        // Each probe has a connection of its own while it runs, so probes of several apps run side by
        // side; the connections are kept from refresh to refresh instead of opened each time.
        return askOnKeptSession({pid}, timeoutSeconds).front();
    }

    // One connection asks every app: all the pings are sent before any answer is waited for, so the
    // apps answer side by side without a thread each.
    std::optional<std::vector<ProbeResult>> probeTogether(const std::vector<int32_t>& pids,
                                                          float timeoutSeconds) override {
        return askOnKeptSession(pids, timeoutSeconds);
    }

private:
    std::vector<ProbeResult> askOnKeptSession(const std::vector<int32_t>& pids, float timeoutSeconds) {
        auto session = takeSession();
        if (!session) {
            return std::vector<ProbeResult>(pids.size());
        }
        auto results = askThrough(*session, pids, timeoutSeconds);
        giveBack(std::move(session));
        return results;
    }

    // The windows that take a ping, each with the index of its app in `pids`, from the list kept between
    // refreshes (read again only when the server says windows changed), not the whole list read again.
    std::vector<std::pair<xcb_window_t, std::size_t>> pingTargets(const std::vector<int32_t>& pids) {
        return windows_.with([&pids](const std::vector<desktop::ClientWindow>* windows, bool) {
            std::vector<std::pair<xcb_window_t, std::size_t>> found;
            if (windows == nullptr) {
                return found;
            }
            for (const auto& window : *windows) {
                if (!window.takesPing || !window.pid) {
                    continue;
                }
                const auto app = std::find(pids.begin(), pids.end(), *window.pid);
                if (app != pids.end()) {
                    found.emplace_back(window.window, static_cast<std::size_t>(app - pids.begin()));
                }
            }
            return found;
        });
    }

    // An app answers once any of its windows sends its ping back; an app without such a window has
    // nothing to be asked (failed at once).
    std::vector<ProbeResult> askThrough(x11::Session& session, const std::vector<int32_t>& pids, float timeoutSeconds) {
        std::vector<ProbeResult> results(pids.size());
        const auto targets = pingTargets(pids);
        if (targets.empty()) {
            return results;
        }
        xcb_connection_t* connection = session.connection();
        auto& ewmh = session.ewmh();
        // An answer is sent to the root window for the clients that select one of the masks it names:
        // GTK names substructure notify and redirect, Qt's xcb names structure notify and substructure
        // redirect. Redirect belongs to the window manager alone (a second client asking for it is refused,
        // and the whole request with it), so the two notify masks are what hears every toolkit.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, session.root(), XCB_CW_EVENT_MASK, &mask);

        using Clock = std::chrono::steady_clock;
        const auto started = Clock::now();
        std::vector<bool> waiting(pids.size(), false);
        for (const auto& [target, app] : targets) {
            waiting[app] = true;
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = target;
            event.type = ewmh.WM_PROTOCOLS;
            event.data.data32[0] = ewmh._NET_WM_PING;
            event.data.data32[1] = XCB_CURRENT_TIME;
            event.data.data32[2] = target;
            // No event mask: the message goes to the client that made the window.
            xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        }
        xcb_flush(connection);
        std::size_t unanswered = static_cast<std::size_t>(std::count(waiting.begin(), waiting.end(), true));
        // Every app still waiting gets `answer` at the time it is given.
        const auto settleWaiting = [&](ProbeAnswer answer) {
            const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
            for (std::size_t app = 0; app < pids.size(); ++app) {
                if (waiting[app]) {
                    results[app] = {answer, elapsed};
                }
            }
            return results;
        };

        const auto deadline = started + std::chrono::duration<double>(timeoutSeconds);
        // The socket is read once after each wait (no answer can have come before the pings went out);
        // the rest of what that read brought waits in the queue.
        bool readSocket = false;
        while (true) {
            while (xcb_generic_event_t* generic =
                       readSocket ? xcb_poll_for_event(connection) : xcb_poll_for_queued_event(connection)) {
                readSocket = false;
                if ((generic->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    auto* message = reinterpret_cast<xcb_client_message_event_t*>(generic);
                    const auto target =
                        message->type == ewmh.WM_PROTOCOLS && message->format == 32 &&
                                message->data.data32[0] == ewmh._NET_WM_PING
                            ? std::find_if(targets.begin(), targets.end(),
                                           [&](const auto& each) { return each.first == message->data.data32[2]; })
                            : targets.end();
                    if (target != targets.end() && waiting[target->second]) {
                        waiting[target->second] = false;
                        results[target->second] = {ProbeAnswer::answered,
                                                   std::chrono::duration<double>(Clock::now() - started).count()};
                        --unanswered;
                    }
                }
                std::free(generic);
            }
            if (unanswered == 0) {
                return results;
            }
            if (xcb_connection_has_error(connection)) {
                return settleWaiting(ProbeAnswer::failed);
            }
            auto now = Clock::now();
            if (now >= deadline) {
                return settleWaiting(ProbeAnswer::cannotComplete);
            }
            auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
            pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&descriptor, 1, static_cast<int>(std::max<long long>(waitMs, 1)));
            readSocket = true;
        }
    }

    // A kept connection that heard nothing since its last probe, or a new one.
    std::unique_ptr<x11::Session> takeSession() {
        const char* display = std::getenv("DISPLAY");
        const std::string wanted = display != nullptr ? display : "";
        std::unique_ptr<x11::Session> session;
        {
            std::lock_guard guard(mutex_);
            if (wanted != display_) {
                idle_.clear();
                display_ = wanted;
            }
            if (!idle_.empty()) {
                session = std::move(idle_.back());
                idle_.pop_back();
            }
        }
        if (session) {
            // Answers that came after an earlier probe gave up are not this probe's.
            while (xcb_generic_event_t* event = xcb_poll_for_event(session->connection())) {
                std::free(event);
            }
            if (xcb_connection_has_error(session->connection()) == 0) {
                return session;
            }
        }
        return x11::Session::open();
    }

    // Keeps a sound connection for the next probe; between probes it listens to nothing, so the server
    // queues it no events.
    void giveBack(std::unique_ptr<x11::Session> session) {
        const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(session->connection(), session->root(), XCB_CW_EVENT_MASK, &none);
        xcb_flush(session->connection());
        if (xcb_connection_has_error(session->connection()) != 0) {
            return;
        }
        const char* display = std::getenv("DISPLAY");
        std::lock_guard guard(mutex_);
        if (display_ == (display != nullptr ? display : "") && idle_.size() < maxIdleSessions) {
            idle_.push_back(std::move(session));
        }
    }

    static constexpr std::size_t maxIdleSessions = 8;
    x11::ClientWindowWatch windows_;
    std::mutex mutex_; // guards the two below
    std::vector<std::unique_ptr<x11::Session>> idle_;
    std::string display_; // DISPLAY when the idle sessions were opened
};

} // namespace

std::shared_ptr<AppResponsivenessProbe> makeAppResponsivenessProbe() {
    return std::make_shared<X11AppResponsivenessProbe>();
}

} // namespace zorv::platform
