#pragma once

#include "ZorvKillApp/Services/AutoFreezeDesktop.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace zorv::testing {

// The desktop the auto-freeze coordinator sees, set by the test: its running apps, the frontmost
// one, and `activate`, which brings an app to the front the way the active-window watch reports it.
class FakeAutoFreezeDesktop final : public app::AutoFreezeDesktop {
public:
    std::vector<app::AutoFreezeApplication> applications;
    std::optional<std::int32_t> frontmost;
    bool observable = true;

    std::vector<app::AutoFreezeApplication> runningApplications() override { return applications; }
    std::optional<std::int32_t> frontmostApplicationPID() override { return frontmost; }

    std::unique_ptr<Observation> observeActivations(ActivationHandler handler) override {
        if (!observable) {
            return nullptr;
        }
        auto shared = std::make_shared<ActivationHandler>(std::move(handler));
        watched_ = shared;
        return std::make_unique<Watch>(std::move(shared));
    }

    // Makes `pid` (or nothing) frontmost and tells the observer, if one is still held.
    void activate(std::optional<std::int32_t> pid) {
        frontmost = pid;
        if (auto handler = watched_.lock()) {
            (*handler)(pid);
        }
    }

    bool isObserved() const { return !watched_.expired(); }

private:
    struct Watch final : Observation {
        explicit Watch(std::shared_ptr<ActivationHandler> handler) : handler(std::move(handler)) {}
        std::shared_ptr<ActivationHandler> handler;
    };

    std::weak_ptr<ActivationHandler> watched_;
};

} // namespace zorv::testing
