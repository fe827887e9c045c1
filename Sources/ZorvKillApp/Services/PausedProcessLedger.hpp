#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::platform {
class ProcessControl;
}

namespace zorv::app {

// The processes this app paused (auto-freeze, focus profiles, pauses by hand), so none is left stopped
// behind it: the orderly quit continues them all, and because each one is also written to
// "paused-processes.json" in the app's data folder before it is paused, the next start continues
// those that a crash or a forced end of the app left stopped.
//
// A process is named by its id and its start time, and a continue signal reaches it only while the
// id still names the process that started then: an id handed to another process since is left alone.
// Thread-safe; the file is rewritten (atomically, 0600, in a private folder) after every change.
class PausedProcessLedger {
public:
    struct Entry {
        std::int32_t pid = 0;
        std::uint64_t startTime = 0;
        bool operator==(const Entry&) const = default;
    };

    static constexpr std::string_view fileName = "paused-processes.json";
    static constexpr std::size_t maxFileBytes = 1024 * 1024;

    // <application support>/ZorvKill, beside the state file.
    static std::filesystem::path defaultFolder();

    explicit PausedProcessLedger(std::filesystem::path folder = defaultFolder(),
                                 std::shared_ptr<platform::ProcessControl> control = nullptr);

    // Records the process, then stops it (SIGSTOP). True when the signal took; a process that is
    // gone or refuses leaves no entry.
    bool pause(std::int32_t pid);
    // Records a process that is being stopped elsewhere (a focus profile's suspend action), with the
    // start time the caller saw, or the one read now when that is 0. False when it is gone.
    bool note(std::int32_t pid, std::uint64_t startTime);
    // Continues the process (SIGCONT) and forgets it. A recorded process (with `startTime` when that
    // is not 0) gets the signal only while its start time still matches; an id that is not recorded
    // gets it only when `startTime` is given and is still its process's, and otherwise nothing is sent.
    void resume(std::int32_t pid, std::uint64_t startTime = 0);
    // Takes the process off the record without signalling it (it was continued, or never stopped):
    // only the entry with that id and start time.
    void forget(std::int32_t pid, std::uint64_t startTime);
    // Continues every recorded process and forgets them all.
    void resumeAll();
    // For a new start: continues what the file holds from an earlier run (each entry only while its
    // process is still the one paused) and empties it. Returns the entries that were continued.
    std::vector<Entry> resumeLeftovers();

    std::vector<Entry> entries() const;
    bool contains(std::int32_t pid) const;

    // The file's text, and the entries in a text (what cannot be read is skipped).
    static std::string encode(const std::vector<Entry>& entries);
    static std::vector<Entry> decode(std::string_view text);

private:
    bool continueEntry(const Entry& entry);
    void persistLocked();

    const std::filesystem::path folder_;
    const std::shared_ptr<platform::ProcessControl> control_;
    mutable std::mutex mutex_; // guards entries_ and every write of the file
    std::vector<Entry> entries_;
};

} // namespace zorv::app
