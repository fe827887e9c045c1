#pragma once

#include "ZorvPlatform/FileManager.hpp"
#include "ZorvPlatform/SystemLog.hpp"

#include <mutex>
#include <string>
#include <vector>

namespace zorv::testing {

// Keeps the lines a logger mirrors to the system log instead of sending them.
class RecordingSystemLog final : public platform::SystemLog {
public:
    struct Line {
        std::string subsystem;
        std::string category;
        Type type;
        std::string message;
        bool operator==(const Line&) const = default;
    };

    void write(const std::string& subsystem, const std::string& category, Type type,
               const std::string& message) override {
        std::lock_guard lock(mutex_);
        lines_.push_back({subsystem, category, type, message});
    }

    std::vector<Line> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_; // guards the recorded lines
    std::vector<Line> lines_;
};

// Records what it was asked to show and answers as told.
class RecordingFileManager final : public platform::FileManager {
public:
    explicit RecordingFileManager(bool answers) : answers_(answers) {}

    bool showItems(const std::vector<std::filesystem::path>& items) override {
        shown.push_back(items);
        return answers_;
    }

    std::vector<std::vector<std::filesystem::path>> shown;

private:
    bool answers_;
};

} // namespace zorv::testing
