#pragma once

#include "ZorvPlatform/Notifications.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zorv::testing {

// The desktop's notification server for headless tests: every message is kept with the answer it
// waits for, which the test gives with `answer` (in the order the messages came); the test plays the
// user with `invokeAction` and `close`.
class FakeNotifications final : public platform::Notifications {
public:
    struct Posted {
        Message message;
        Shown shown;
    };
    std::vector<Posted> posted;
    int observations = 0;

    void notify(const Message& message, Shown shown) override { posted.push_back({message, std::move(shown)}); }

    std::unique_ptr<Observation> observe(Events events) override {
        ++observations;
        events_ = std::move(events);
        return std::make_unique<Observation>();
    }

    // The server's answer to the message at `index`.
    void answer(std::size_t index, std::optional<std::uint32_t> id) { posted.at(index).shown(id); }
    void invokeAction(std::uint32_t id, const std::string& key) { events_.actionInvoked(id, key); }
    void close(std::uint32_t id) { events_.closed(id); }

private:
    Events events_;
};

} // namespace zorv::testing
