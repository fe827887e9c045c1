/*
 * Keeps one program's copy of the kill history, guard rules and settings in step with a state file
 * that another program may also write. Each mutator hands a small function to `change`, which
 * locks, takes up the file's newer text, applies the function to the result and, if it returns
 * true, writes the outcome back. Reading goes through `takeUpFileChangesLocked`, whose findings
 * (`lastSeenFileState_`, `protectionProblem_`, `readFailed_`) decide whether a later write may
 * replace the file. Methods ending in `Locked` need `mutex_` held already; it is not recursive, so
 * they must not call the public methods that take it.
 */
#include "ZorvKillCore/Services/KillHistoryAndGuardStore.hpp"

#include "ZorvKillCore/Services/StateFileNoticeBoard.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/FileLock.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/PrivateDataFolder.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

namespace zorv {
namespace {

// The records left out, for one line: the first few by name, then how many more.
std::string summary(const std::vector<std::string>& dropped) {
    // Five dropped records give the first three joined by "; " and then "; and 2 more"; exactly
    // three give no such tail.
    constexpr std::size_t named = 3;
    std::string text;
    for (std::size_t index = 0; index < dropped.size() && index < named; ++index) {
        text += (index == 0 ? "" : "; ") + dropped[index];
    }
    if (dropped.size() > named) {
        text += "; and " + std::to_string(dropped.size() - named) + " more";
    }
    return text;
}

// "20261214T050411Z": the moment as a file-name part without separators.
std::string compactTimestamp() {
    std::string stamp;
    for (char c : iso8601::format(std::chrono::system_clock::now())) {
        if (c != '-' && c != ':') {
            stamp += c;
        }
    }
    return stamp;
}

// The first identity that both rules carry decides alone: the executable path, then the bundle
// identifier, then the executable name. Two rules with different paths are therefore different
// apps even when their bundle identifiers agree.
bool sameApp(const GuardedAppRule& existing, const GuardedAppRule& added) {
    if (existing.executablePath && added.executablePath) {
        // One interpreter runs many scripts, each guarded on its own.
        return *existing.executablePath == *added.executablePath && existing.scriptPath == added.scriptPath;
    }
    if (existing.bundleIdentifier && !existing.bundleIdentifier->empty() && added.bundleIdentifier) {
        return text::equalsIgnoringCase(*existing.bundleIdentifier, *added.bundleIdentifier);
    }
    // Reached when one rule lacks a path and the bundle identifiers cannot be compared, so a rule
    // holding only the name "Tool" matches an added "tool" that has a path.
    return text::equalsIgnoringCase(existing.executableName, added.executableName);
}

// Text columns pass through `csvSafeField`; the numbers and the true/false column are written
// bare, as they can hold no comma, quote or line break.
std::string logsCSV(const std::vector<KillLogEntry>& logs) {
    std::string csv = "timestamp,process_name,pid,bundle_id,action,affected_count,succeeded,detail";
    for (const auto& entry : logs) {
        csv += '\n';
        csv += ZorvByteFormatter::csvSafeField(iso8601::format(entry.timestamp));
        csv += ',';
        csv += ZorvByteFormatter::csvSafeField(entry.processName);
        csv += ',';
        csv += std::to_string(entry.pid);
        csv += ',';
        // A missing identifier still fills its column, so the later ones stay under their
        // headings.
        csv += ZorvByteFormatter::csvSafeField(entry.bundleIdentifier.value_or(""));
        csv += ',';
        csv += ZorvByteFormatter::csvSafeField(rawValue(entry.action));
        csv += ',';
        csv += std::to_string(entry.affectedCount);
        csv += ',';
        csv += entry.succeeded ? "true" : "false";
        csv += ',';
        csv += ZorvByteFormatter::csvSafeField(entry.detail);
    }
    return csv;
}

} // namespace

std::filesystem::path KillHistoryAndGuardStore::defaultStorageURL() {
    return platform::paths::applicationSupport() / "ZorvKill" / "state.json";
}

KillHistoryAndGuardStore::KillHistoryAndGuardStore(std::optional<std::filesystem::path> storageURL)
    : storageURL_(storageURL ? std::move(*storageURL) : defaultStorageURL()) {
    std::lock_guard guard(mutex_);
    try {
        // The defaults go in before the file is read because a missing file leaves `state_`
        // untouched.
        state_ = ZorvKillPersistedState::defaultState();
    } catch (...) {
        // The presets could not be made; the guard list and settings are still the defaults.
    }
    takeUpFileChangesCheckedLocked();
}

std::optional<ZorvKillPersistedState> KillHistoryAndGuardStore::decodeState(std::string_view text) {
    // Only the state is handed on: the names of dropped records and whether guard rules were among
    // them are lost here, so a caller who must know that needs `readPersistedState`.
    auto reading = readPersistedState(text);
    if (!reading) {
        return std::nullopt;
    }
    return std::move(reading->state);
}

std::optional<std::string> KillHistoryAndGuardStore::encodeState(const ZorvKillPersistedState& state) {
    return encodePersistedState(state);
}

// Gives a copy of what is held, without looking at the file; `reload` comes first when another
// program's changes matter. The copy does not show whether its guard list can be relied on, which
// `protectionProblem` tells.
ZorvKillPersistedState KillHistoryAndGuardStore::snapshot() const {
    std::lock_guard guard(mutex_);
    return state_;
}

std::optional<std::string> KillHistoryAndGuardStore::protectionProblem() const {
    std::lock_guard guard(mutex_);
    // `readFailed_` alone means that storing the words failed too, so a fixed text stands in for
    // them.
    if (!protectionProblem_ && readFailed_) {
        return std::string("could not be read");
    }
    return protectionProblem_;
}

std::vector<StateFileNotice> KillHistoryAndGuardStore::takeNotices() {
    std::lock_guard guard(mutex_);
    // Taking and emptying happen under one lock, so no notice is handed out twice or lost between
    // the two.
    return std::exchange(notices_, {});
}

void KillHistoryAndGuardStore::reload() {
    std::lock_guard guard(mutex_);
    takeUpFileChangesCheckedLocked();
}

void KillHistoryAndGuardStore::takeUpFileChangesCheckedLocked() noexcept {
    try {
        takeUpFileChangesLocked(nullptr);
        return;
    } catch (...) {
    }
    // The guard list and settings are then not known, whatever was read before: a load that fails
    // part-way must not read as an empty guard list, nor as the one last held.
    lastSeenText_.reset();
    // Set before the words are stored, because storing them may throw while setting a flag cannot.
    readFailed_ = true;
    try {
        markUnreadableLocked("could not be read");
    } catch (...) {
        // Out of memory for the words: `readFailed_` still says it.
    }
}

// The board gets the notice first; the list held here is bounded, so when 32 are waiting the
// oldest makes room for the new one.
void KillHistoryAndGuardStore::noticeLocked(StateFileNotice::Kind kind, std::string detail) {
    StateFileNotice notice{kind, storageURL_, std::move(detail)};
    stateFileNoticeBoard::post(notice);
    if (notices_.size() >= maxHeldNotices) {
        notices_.erase(notices_.begin());
    }
    notices_.push_back(std::move(notice));
}

// `state_` is left alone, so `snapshot` still returns the old rules while `protectionProblem` says
// they no longer count. The problem is recorded at each call, but a notice goes out only when its
// words differ from those last told.
void KillHistoryAndGuardStore::markUnreadableLocked(const std::string& problem) {
    lastSeenFileState_ = FileState::unreadable;
    // The file is the guard list, as the tool reads it: a copy held from an earlier read stands for nothing.
    protectionProblem_ = problem;
    if (lastProblem_ != problem) {
        lastProblem_ = problem;
        noticeLocked(StateFileNotice::Kind::unreadable, problem);
    }
}

// Ends in one of four ways: nothing there, unreadable, same text as before, or new text taken up.
// Only the last replaces `state_`.
void KillHistoryAndGuardStore::takeUpFileChangesLocked(const platform::PrivateDataFolder* folder) {
    using platform::PrivateDataFolder;
    // Declared out here because `folder` points into it for the rest of the method when the caller
    // passed none.
    std::optional<PrivateDataFolder> opened;
    if (folder == nullptr) {
        auto opening = PrivateDataFolder::openForReading(storageURL_.parent_path());
        if (!opening.folder) {
            lastSeenText_.reset();
            // A folder that does not exist is treated like a missing file: there is no guard list
            // to protect, so earlier problems are cleared and writing is allowed.
            if (opening.problem == PrivateDataFolder::Problem::missing) {
                lastSeenFileState_ = FileState::missing;
                lastProblem_.reset();
                protectionProblem_.reset();
                readFailed_ = false;
            } else {
                markUnreadableLocked("is in a folder that " + platform::describe(opening.problem));
            }
            return;
        }
        opened = std::move(opening.folder);
        folder = &*opened;
    }
    auto reading = folder->read(storageURL_.filename().string(), maxFileBytes);
    if (reading.status == PrivateDataFolder::ReadStatus::missing) {
        // A file that vanished gives nothing to take up: the next write stores the state held here.
        lastSeenText_.reset();
        lastSeenFileState_ = FileState::missing;
        lastProblem_.reset();
        protectionProblem_.reset();
        readFailed_ = false;
        return;
    }
    if (reading.status != PrivateDataFolder::ReadStatus::ok) {
        // Forgotten so that the same text, once readable again, is decoded anew and clears the
        // problem; otherwise the comparison below would return early and leave the mark standing.
        lastSeenText_.reset();
        markUnreadableLocked(platform::describe(reading.status));
        return;
    }
    // Unchanged text leaves the state and all marks as they are. A change that so far stayed in
    // memory survives here and goes out with the next successful write.
    if (lastSeenText_ && *lastSeenText_ == reading.contents) {
        return;
    }
    auto decoded = readPersistedState(reading.contents);
    // Remembered even when decoding failed, so an unchanged damaged file is not decoded at each
    // look; its problem stays recorded meanwhile.
    lastSeenText_ = std::move(reading.contents);
    if (!decoded) {
        markUnreadableLocked("is not a readable state file");
        return;
    }
    // The state is replaced whole, not merged: changes held only in memory give way to the file's
    // new text.
    state_ = std::move(decoded->state);
    lastProblem_.reset();
    protectionProblem_.reset();
    readFailed_ = false;
    if (decoded->droppedRecords.empty()) {
        lastSeenFileState_ = FileState::readable;
        return;
    }
    lastSeenFileState_ = FileState::salvaged;
    // This decides what the next change may do: with a problem set nothing is written, while a
    // file that lost only other records may be moved aside and replaced.
    if (decoded->protectionIncomplete) {
        protectionProblem_ = "holds guard rules or settings that cannot be read";
    }
    noticeLocked(StateFileNotice::Kind::recordsDropped, summary(decoded->droppedRecords));
}

bool KillHistoryAndGuardStore::moveUnreadableFileAsideLocked(const platform::PrivateDataFolder& folder) {
    const auto name = storageURL_.filename().string();
    const auto base = name + ".unreadable-" + compactTimestamp();
    // The stamp alone can repeat, so a taken name is followed by "-2", "-3" and so on up to "-999"
    // before giving up.
    for (int attempt = 1; attempt < 1000; ++attempt) {
        auto aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        auto error = folder.renameWithoutReplacing(name, aside);
        if (error == std::errc::file_exists) {
            continue;
        }
        // A file that is already gone counts as out of the way: no notice is posted, and the
        // method still returns true.
        if (error && error != std::errc::no_such_file_or_directory) {
            noticeLocked(StateFileNotice::Kind::notSaved,
                         "the file that could not be read could not be kept aside: " + error.message());
            return false;
        }
        if (!error) {
            noticeLocked(StateFileNotice::Kind::setAside, (storageURL_.parent_path() / aside).string());
        }
        // Nothing stands under the file's name any more, so what was known of its text and problem
        // goes too.
        lastSeenText_.reset();
        lastSeenFileState_ = FileState::missing;
        lastProblem_.reset();
        return true;
    }
    noticeLocked(StateFileNotice::Kind::notSaved, "the file that could not be read could not be kept aside");
    return false;
}

// Makes no checks of its own: `change` must first have found the guard list readable, taken the
// file lock and moved a salvaged file aside. On failure the marks stay unchanged, so the next
// change tries again with the state held here.
void KillHistoryAndGuardStore::persistLocked(const platform::PrivateDataFolder& folder) {
    auto text = encodeState(state_);
    if (!text) {
        noticeLocked(StateFileNotice::Kind::notSaved, "the state could not be encoded");
        return;
    }
    if (auto error = folder.replace(storageURL_.filename().string(), *text); error) {
        noticeLocked(StateFileNotice::Kind::notSaved, error.message());
        return;
    }
    // Remembering the written text lets the next look recognise this store's own write and skip
    // decoding it.
    lastSeenText_ = std::move(text);
    lastSeenFileState_ = FileState::readable;
    protectionProblem_.reset();
    readFailed_ = false;
}

// The mutex is taken before the file lock, so threads of this program queue here and only one at a
// time waits for the other program. `apply` edits `state_` in place and runs at most once; when it
// returns false it must have changed nothing, since nothing is then saved or reported.
template <class Apply> void KillHistoryAndGuardStore::change(Apply&& apply) noexcept {
    using platform::PrivateDataFolder;
    try {
        std::lock_guard guard(mutex_);
        const auto folderPath = storageURL_.parent_path();
        auto opening = PrivateDataFolder::openForWriting(folderPath);
        if (!opening.folder) {
            // Nothing is read or written through a folder that is not ours; the change is held here.
            if (apply(state_)) {
                std::string why = "its folder " + folderPath.string() + " " + platform::describe(opening.problem);
                if (opening.error && (opening.problem == PrivateDataFolder::Problem::failed ||
                                      opening.problem == PrivateDataFolder::Problem::writableByOthers)) {
                    why += " (" + opening.error.message() + ")";
                }
                noticeLocked(StateFileNotice::Kind::notSaved, why);
            }
            return;
        }
        const auto& folder = *opening.folder;
        const auto lockName = storageURL_.filename().string() + ".lock";
        std::string lockProblem;
        // Bounded: a command has already acted when it logs, and another program holding the lock
        // must not keep it from reporting that (the change then stays in memory, and says so).
        auto fileLock = platform::FileLock::acquire(folder, lockName, lockProblem, lockPatience);
        // Done even when the lock was not obtained, so `apply` still works on the file's current
        // content; the missing lock only stops the write further down.
        takeUpFileChangesLocked(&folder);
        // Applied before the checks that may refuse the write, so a refused change is still held
        // in memory.
        if (!apply(state_)) {
            return;
        }
        if (protectionProblem_ || readFailed_) {
            // Replacing the file would put an empty or partial guard list in place of the user's.
            noticeLocked(StateFileNotice::Kind::notSaved, "its guard list or settings cannot be read (it " +
                                                              protectionProblem_.value_or("could not be read") +
                                                              "); fix the file or remove it");
            return;
        }
        if (!fileLock) {
            // Writing without the lock could undo what another program wrote at the same moment.
            noticeLocked(StateFileNotice::Kind::notSaved,
                         "its lock file " + (folderPath / lockName).string() + " " + lockProblem);
            return;
        }
        // Every writer holds the lock, so a temporary file seen now is one a killed writer left.
        folder.removeTemporaryFiles(storageURL_.filename().string());
        // A file that lost records (none of the guard list or settings: see above) is kept under another
        // name before anything replaces it; while it cannot be moved, the change stays in memory only.
        if (lastSeenFileState_ == FileState::salvaged && !moveUnreadableFileAsideLocked(folder)) {
            return;
        }
        persistLocked(folder);
    } catch (...) {
        // The in-memory state keeps what was applied.
    }
}

void KillHistoryAndGuardStore::appendLog(const KillLogEntry& entry) {
    change([&](ZorvKillPersistedState& state) {
        state.logs.insert(state.logs.begin(), entry);
        if (state.logs.size() > maxLogEntries) {
            state.logs.resize(maxLogEntries);
        }
        return true;
    });
}

void KillHistoryAndGuardStore::appendLogs(const std::vector<KillLogEntry>& entries) {
    // Returns before any lock is taken, so an empty batch neither waits nor rewrites the file.
    if (entries.empty()) {
        return;
    }
    change([&](ZorvKillPersistedState& state) {
        // Reversed because the log is newest first: A, B, C added to a log holding X give C, B, A,
        // X.
        state.logs.insert(state.logs.begin(), entries.rbegin(), entries.rend());
        if (state.logs.size() > maxLogEntries) {
            state.logs.resize(maxLogEntries);
        }
        return true;
    });
}

void KillHistoryAndGuardStore::clearLogs() {
    change([](ZorvKillPersistedState& state) {
        state.logs.clear();
        return true;
    });
}

void KillHistoryAndGuardStore::addGuardRule(const GuardedAppRule& rule) {
    change([&](ZorvKillPersistedState& state) {
        auto& rules = state.guardedRules;
        // Runs after the file was taken up, so a rule the other program has just added also counts
        // as existing.
        if (std::any_of(rules.begin(), rules.end(), [&](const auto& existing) { return sameApp(existing, rule); })) {
            return false;
        }
        rules.push_back(rule);
        return true;
    });
}

void KillHistoryAndGuardStore::recordGuardRuleExecutable(const ZorvUUID& id, const std::string& executablePath,
                                                         const std::optional<std::string>& scriptPath) {
    if (executablePath.empty()) {
        return;
    }
    change([&](ZorvKillPersistedState& state) {
        auto& rules = state.guardedRules;
        auto found = std::find_if(rules.begin(), rules.end(), [&](const auto& rule) { return rule.id == id; });
        // The rule may have been removed by the other program meanwhile, and an empty path counts
        // as none. A path already recorded is not overwritten.
        if (found == rules.end() || (found->executablePath && !found->executablePath->empty())) {
            return false;
        }
        found->executablePath = executablePath;
        // Set together with the path, as `sameApp` compares both once two rules have paths.
        found->scriptPath = scriptPath;
        return true;
    });
}

void KillHistoryAndGuardStore::removeGuardRule(const ZorvUUID& id) {
    change([&](ZorvKillPersistedState& state) {
        std::erase_if(state.guardedRules, [&](const auto& rule) { return rule.id == id; });
        // True even when no rule had this id, so the file is written all the same.
        return true;
    });
}

void KillHistoryAndGuardStore::updateSettings(const ZorvKillSettings& settings) {
    change([&](ZorvKillPersistedState& state) {
        state.settings = settings;
        return true;
    });
}

void KillHistoryAndGuardStore::saveWatchdogRules(const std::vector<WatchdogRule>& rules) {
    change([&](ZorvKillPersistedState& state) {
        // The given list replaces the file's whole list, so a rule left out of it is removed.
        state.watchdogRules = rules;
        return true;
    });
}

void KillHistoryAndGuardStore::addOrToggleAutoFreezeRule(const AutoFreezeAppRule& rule) {
    change([&](ZorvKillPersistedState& state) {
        auto& rules = state.autoFreezeRules;
        auto found = std::find_if(rules.begin(), rules.end(), [&](const auto& existing) {
            return existing.matches(rule.bundleIdentifier, rule.executableName);
        });
        if (found != rules.end()) {
            // Only the stored rule's switch flips; the other fields of the rule passed in are not
            // copied.
            found->isEnabled = !found->isEnabled;
        } else {
            rules.push_back(rule);
        }
        return true;
    });
}

void KillHistoryAndGuardStore::removeAutoFreezeRule(const ZorvUUID& id) {
    change([&](ZorvKillPersistedState& state) {
        std::erase_if(state.autoFreezeRules, [&](const auto& rule) { return rule.id == id; });
        return true;
    });
}

void KillHistoryAndGuardStore::saveAutoFreezeRules(const std::vector<AutoFreezeAppRule>& rules) {
    change([&](ZorvKillPersistedState& state) {
        state.autoFreezeRules = rules;
        return true;
    });
}

void KillHistoryAndGuardStore::saveFocusProfiles(const std::vector<FocusProfile>& profiles) {
    change([&](ZorvKillPersistedState& state) {
        state.focusProfiles = profiles;
        return true;
    });
}

std::string KillHistoryAndGuardStore::exportLogsCSV() const {
    // Copied under the lock and formatted after it is released, so a long log does not hold up
    // other threads.
    std::vector<KillLogEntry> logs;
    {
        std::lock_guard guard(mutex_);
        logs = state_.logs;
    }
    return logsCSV(logs);
}

} // namespace zorv
