#pragma once

#include "ZorvPlatform/Announcements.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zorv::testing {

// Announcements kept in memory: posts are recorded, and `deliver` calls the observers of a name as
// the session bus would.
class RecordingAnnouncements final : public platform::Announcements {
public:
    void post(const std::string& name, const std::string& object = {}) override {
        std::lock_guard lock(mutex_);
        posted.push_back(name);
        postedObjects.push_back(object);
    }

    std::unique_ptr<Observation> observe(const std::string& name, Observer observer) override {
        std::lock_guard lock(mutex_);
        auto id = nextId_++;
        observers_[id] = {name, std::move(observer)};
        return std::make_unique<Token>(*this, id);
    }

    // Calls every observer of `name` on the calling thread; returns how many there were.
    int deliver(const std::string& name, const std::string& object = {}) {
        std::vector<Observer> matching;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [id, entry] : observers_) {
                if (entry.first == name) {
                    matching.push_back(entry.second);
                }
            }
        }
        for (const auto& observer : matching) {
            observer(name, object);
        }
        return static_cast<int>(matching.size());
    }

    std::vector<std::string> postedNames() {
        std::lock_guard lock(mutex_);
        return posted;
    }

    // The object of each posted announcement, in posting order.
    std::vector<std::string> postedObjectTexts() {
        std::lock_guard lock(mutex_);
        return postedObjects;
    }

private:
    class Token final : public Observation {
    public:
        Token(RecordingAnnouncements& owner, int id) : owner_(owner), id_(id) {}
        ~Token() override {
            std::lock_guard lock(owner_.mutex_);
            owner_.observers_.erase(id_);
        }

    private:
        RecordingAnnouncements& owner_;
        int id_;
    };

    std::mutex mutex_; // guards the posted names and the observers
    std::vector<std::string> posted;
    std::vector<std::string> postedObjects;
    std::map<int, std::pair<std::string, Observer>> observers_;
    int nextId_ = 0;
};

} // namespace zorv::testing
