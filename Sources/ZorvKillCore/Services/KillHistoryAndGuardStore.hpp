#pragma once

#include "ZorvKillCore/Models/ZorvKillPersistedState.hpp"

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// Owns the state file "state.json" for one program. The app and the command-line tool each hold a
// store over the same file, so every change takes the file's advisory lock ("state.json.lock"),
// first takes up whatever the other program wrote since this store last looked, then applies itself
// to that and replaces the file atomically. A file that cannot be read is moved aside and kept, never
// overwritten. No operation throws or reports a failure: a failed write keeps the change in memory.
class KillHistoryAndGuardStore {
public:
    static constexpr std::size_t maxLogEntries = 500;

    // <application support>/ZorvKill/state.json
    static std::filesystem::path defaultStorageURL();

    // Reads the file once; a missing or unreadable file gives the default state. Nothing is written.
    explicit KillHistoryAndGuardStore(std::optional<std::filesystem::path> storageURL = std::nullopt);

    KillHistoryAndGuardStore(const KillHistoryAndGuardStore&) = delete;
    KillHistoryAndGuardStore& operator=(const KillHistoryAndGuardStore&) = delete;

    const std::filesystem::path& storageURL() const { return storageURL_; }

    ZorvKillPersistedState snapshot() const;

    // Takes up what another program wrote to the file since this store last read or wrote it. A file
    // that went missing or cannot be read leaves the state as it is.
    void reload();

    // Newest first; the log keeps the newest `maxLogEntries`.
    void appendLog(const KillLogEntry& entry);
    // Several entries in one change of the file, in the order they happened (the last ends up first).
    void appendLogs(const std::vector<KillLogEntry>& entries);
    void clearLogs();
    // Refused (and nothing written) when an existing rule names the same app.
    void addGuardRule(const GuardedAppRule& rule);
    void removeGuardRule(const ZorvUUID& id);
    void updateSettings(const ZorvKillSettings& settings);
    void saveWatchdogRules(const std::vector<WatchdogRule>& rules);
    // Flips the first rule for the same app, or adds the new one.
    void addOrToggleAutoFreezeRule(const AutoFreezeAppRule& rule);
    void removeAutoFreezeRule(const ZorvUUID& id);
    void saveAutoFreezeRules(const std::vector<AutoFreezeAppRule>& rules);
    void saveFocusProfiles(const std::vector<FocusProfile>& profiles);

    // The kill log as CSV text: a header line, then one line per entry, newest first; no line feed
    // after the last line.
    std::string exportLogsCSV() const;

    // The state a file's text holds; none when it is not a readable state file.
    static std::optional<ZorvKillPersistedState> decodeState(std::string_view text);
    // The file's text for `state`: pretty-printed, keys sorted; none when it cannot be encoded.
    static std::optional<std::string> encodeState(const ZorvKillPersistedState& state);

private:
    enum class FileState { missing, readable, unreadable };

    // Runs `apply` on the freshest state under both locks; writes the file when it returns true.
    template <class Apply> void change(Apply&& apply) noexcept;
    // Compares the file with what this store last saw and takes up a change. Caller holds `mutex_`.
    void takeUpFileChangesLocked();
    // Moves an unreadable file aside; false while it is still in the way. Caller holds both locks.
    bool moveUnreadableFileAsideLocked();
    void persistLocked();

    const std::filesystem::path storageURL_;

    mutable std::mutex mutex_; // guards state_, what is known of the file, and every write of the file
    ZorvKillPersistedState state_;
    std::optional<std::string> lastSeenText_; // the file's text when this store last read or wrote it
    FileState lastSeenFileState_ = FileState::missing;
};

} // namespace zorv
