#pragma once

#include "ZorvKillCore/Models/StateFileNotice.hpp"
#include "ZorvKillCore/Models/ZorvKillPersistedState.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::platform {
class PrivateDataFolder;
}

namespace zorv {

// Owns the state file "state.json" for one program. The app and the command-line tool each hold a
// store over the same file, so every change takes the file's advisory lock ("state.json.lock"),
// first takes up whatever the other program wrote since this store last looked, then applies itself
// to that and replaces the file atomically. When the lock cannot be taken, nothing is written.
//
// The file's folder must be a plain folder of the effective user (made 0700, narrowed to 0700 when
// wider); it is opened once per read or change without following a link, and the file and its lock
// are reached relative to it, never through a link and never waiting on a FIFO, read only when they
// are regular files of the user (the file at most `maxFileBytes`), written 0600.
//
// The file is read record by record: a record that cannot be read is dropped on its own and the rest
// stays in force. Protection fails closed: while the guard list or the settings cannot be read (damaged
// text, a link, FIFO or device in the file's place, its folder not ours, a guard rule or the settings
// unreadable), it says so (`protectionProblem`) and writes nothing, so the file stays as it is until
// the user fixes or removes it; its callers refuse what the guard list could forbid. That holds from
// the first read on and also for a file that turns so after this store read or wrote it whole: what
// this store still holds from then is no longer the file's, and both programs see the same file the
// same way. A file that lost only other records (a log entry, a watchdog rule) is moved aside and kept
// at the next change, never overwritten. No operation throws: what went wrong is told as notices
// (`takeNotices`, and the program's notice board), and a change that could not be written is kept in
// memory.
class KillHistoryAndGuardStore {
public:
    static constexpr std::size_t maxLogEntries = 500;
    static constexpr std::size_t maxFileBytes = 16 * 1024 * 1024;
    static constexpr std::size_t maxHeldNotices = 32;
    // How long a change waits for another program to let go of the file's lock before it gives up
    // writing (the change stays in memory, and a notice says it was not saved).
    static constexpr std::chrono::milliseconds lockPatience{3000};

    // <application support>/ZorvKill/state.json
    static std::filesystem::path defaultStorageURL();

    // Reads the file once; a missing file gives the default state. One that cannot be read, or whose
    // reading fails on the way, leaves the guard list and settings not known (`protectionProblem`), as
    // any later read does. Nothing is written.
    explicit KillHistoryAndGuardStore(std::optional<std::filesystem::path> storageURL = std::nullopt);

    KillHistoryAndGuardStore(const KillHistoryAndGuardStore&) = delete;
    KillHistoryAndGuardStore& operator=(const KillHistoryAndGuardStore&) = delete;

    const std::filesystem::path& storageURL() const { return storageURL_; }

    ZorvKillPersistedState snapshot() const;

    // Why the guard list and settings are not known (the file, its folder, a guard rule or the settings
    // could not be read when this store last looked, whatever it read before), in a few English words;
    // none when they are the file's, or there is no file. Meanwhile nothing is written.
    std::optional<std::string> protectionProblem() const;

    // Takes up what another program wrote to the file since this store last read or wrote it. A file
    // that went missing or cannot be read leaves the state held as it is; one that cannot be read leaves
    // the guard list and settings not known (`protectionProblem`) until it can.
    void reload();

    // Newest first; the log keeps the newest `maxLogEntries`.
    void appendLog(const KillLogEntry& entry);
    // Several entries in one change of the file, in the order they happened (the last ends up first).
    void appendLogs(const std::vector<KillLogEntry>& entries);
    void clearLogs();
    // Refused (and nothing written) when an existing rule names the same app.
    void addGuardRule(const GuardedAppRule& rule);
    // Gives the rule with this id the executable (and the script, for an interpreter) of the program it
    // stands for, so it protects wherever that program runs, also from the tool without a display; only
    // while the rule has none. Nothing is written otherwise.
    void recordGuardRuleExecutable(const ZorvUUID& id, const std::string& executablePath,
                                   const std::optional<std::string>& scriptPath);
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

    // What went wrong with the file since the last call (oldest first), and forgets it. The same
    // notices also go to the program's notice board (`stateFileNoticeBoard`).
    std::vector<StateFileNotice> takeNotices();

    // The state a file's text holds, records that cannot be read left out (see `readPersistedState`);
    // none when the text is no JSON object.
    static std::optional<ZorvKillPersistedState> decodeState(std::string_view text);
    // The file's text for `state`: pretty-printed, keys sorted; none when it cannot be encoded.
    static std::optional<std::string> encodeState(const ZorvKillPersistedState& state);

private:
    // missing: nothing there; readable: read whole; salvaged: read with records dropped, kept aside
    // before the next write; unreadable: nothing could be taken from it, and nothing is written.
    enum class FileState { missing, readable, salvaged, unreadable };

    // Runs `apply` on the freshest state under both locks; writes the file when it returns true.
    template <class Apply> void change(Apply&& apply) noexcept;
    // Compares the file with what this store last saw and takes up a change; without `folder` the
    // folder is opened for reading here. Caller holds `mutex_`.
    void takeUpFileChangesLocked(const platform::PrivateDataFolder* folder);
    // `takeUpFileChangesLocked` opening the folder itself; whatever fails on the way leaves the guard list
    // not known, never the defaults or an older copy in its place.
    void takeUpFileChangesCheckedLocked() noexcept;
    // Notes a file that gives nothing to take up: the guard list and settings are not known until it can
    // be read again; `problem` is told once until the file changes.
    void markUnreadableLocked(const std::string& problem);
    // Moves a file read with records dropped aside; false while it is still in the way. Caller holds both
    // locks.
    bool moveUnreadableFileAsideLocked(const platform::PrivateDataFolder& folder);
    void persistLocked(const platform::PrivateDataFolder& folder);
    void noticeLocked(StateFileNotice::Kind kind, std::string detail);

    const std::filesystem::path storageURL_;

    mutable std::mutex mutex_; // guards state_, what is known of the file, notices_ and every write of the file
    ZorvKillPersistedState state_;
    std::optional<std::string> lastSeenText_; // the file's text when this store last read or wrote it
    FileState lastSeenFileState_ = FileState::missing;
    std::optional<std::string> lastProblem_;       // the reading problem last told, so it is told once
    std::optional<std::string> protectionProblem_; // see `protectionProblem`
    // Reading the file failed part-way: the guard list and settings are not known even when the words
    // for it (`protectionProblem_`) could not be kept.
    bool readFailed_ = false;
    std::vector<StateFileNotice> notices_;
};

} // namespace zorv
