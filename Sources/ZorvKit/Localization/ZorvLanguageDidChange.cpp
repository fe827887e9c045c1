/*
 * Delivers language changes to callbacks registered in this process. Registering puts a callback
 * in one shared registry and returns an observation holding its token; posting runs the callbacks
 * registered at that moment. The registry's mutex guards the list but is not held while callbacks
 * run.
 */
#include "ZorvKit/Localization/ZorvLanguageDidChange.hpp"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zorv {
namespace {

struct Observer {
    std::function<void(ZorvLanguage)> callback;
    // Atomic because remove clears it under the lock while post reads it without.
    std::atomic<bool> active{true};
};

class ObserverRegistry {
public:
    static ObserverRegistry& shared() {
        static ObserverRegistry registry;
        return registry;
    }

    std::uint64_t add(std::function<void(ZorvLanguage)> callback) {
        auto observer = std::make_shared<Observer>();
        observer->callback = std::move(callback);
        std::lock_guard lock(mutex_);
        // Tokens start at 1, leaving 0 to mean no registration, and they grow, so the map's key
        // order is the order of registration.
        auto token = ++lastToken_;
        observers_.emplace(token, std::move(observer));
        return token;
    }

    void remove(std::uint64_t token) {
        std::lock_guard lock(mutex_);
        if (auto found = observers_.find(token); found != observers_.end()) {
            // Erasing alone would not reach a post already working through its snapshot; the
            // cleared flag makes it skip this observer.
            found->second->active = false;
            observers_.erase(found);
        }
    }

    void post(ZorvLanguage language) {
        // Shared pointers keep an observer alive even if it is removed during its own callback.
        // Observers added meanwhile are not in the snapshot and hear only later posts.
        std::vector<std::shared_ptr<Observer>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot.reserve(observers_.size());
            for (const auto& [token, observer] : observers_) {
                snapshot.push_back(observer);
            }
        }
        // Called without the lock, so a callback may observe or cancel in turn.
        for (const auto& observer : snapshot) {
            if (observer->active) {
                observer->callback(language);
            }
        }
    }

private:
    std::mutex mutex_; // guards observers_ and lastToken_
    std::map<std::uint64_t, std::shared_ptr<Observer>> observers_;
    std::uint64_t lastToken_ = 0;
};

} // namespace

ZorvLanguageObservation::~ZorvLanguageObservation() {
    cancel();
}

ZorvLanguageObservation::ZorvLanguageObservation(ZorvLanguageObservation&& other) noexcept
    : token_(std::exchange(other.token_, 0)) {}

ZorvLanguageObservation& ZorvLanguageObservation::operator=(ZorvLanguageObservation&& other) noexcept {
    // Without this check a self-move would cancel the observation's own registration.
    if (this != &other) {
        cancel();
        token_ = std::exchange(other.token_, 0);
    }
    return *this;
}

// The token is zeroed on the first call, so repeated calls and moved-from objects do nothing.
void ZorvLanguageObservation::cancel() {
    if (token_ != 0) {
        ObserverRegistry::shared().remove(std::exchange(token_, 0));
    }
}

ZorvLanguageObservation observeLanguageChange(std::function<void(ZorvLanguage)> callback) {
    return ZorvLanguageObservation(ObserverRegistry::shared().add(std::move(callback)));
}

void postLanguageDidChange(ZorvLanguage language) {
    ObserverRegistry::shared().post(language);
}

} // namespace zorv
