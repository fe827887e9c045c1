#include "ZorvKillCore/Services/KillHistoryAndGuardStore.hpp"

#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/FileLock.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <algorithm>
#include <chrono>

namespace zorv {
namespace {

std::filesystem::path siblingWithSuffix(const std::filesystem::path& file, std::string_view suffix) {
    auto sibling = file;
    sibling += std::string(suffix);
    return sibling;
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

bool sameApp(const GuardedAppRule& existing, const GuardedAppRule& added) {
    if (existing.bundleIdentifier && !existing.bundleIdentifier->empty() && added.bundleIdentifier) {
        return text::equalsIgnoringCase(*existing.bundleIdentifier, *added.bundleIdentifier);
    }
    return text::equalsIgnoringCase(existing.executableName, added.executableName);
}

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
    try {
        state_ = ZorvKillPersistedState::defaultState();
        std::lock_guard guard(mutex_);
        takeUpFileChangesLocked();
    } catch (...) {
        // Loading never fails: whatever went wrong, the defaults stand.
    }
}

std::optional<ZorvKillPersistedState> KillHistoryAndGuardStore::decodeState(std::string_view text) {
    return json::decode<ZorvKillPersistedState>(text);
}

std::optional<std::string> KillHistoryAndGuardStore::encodeState(const ZorvKillPersistedState& state) {
    return json::encode(json::Json(state), json::JsonStyle::pretty);
}

ZorvKillPersistedState KillHistoryAndGuardStore::snapshot() const {
    std::lock_guard guard(mutex_);
    return state_;
}

void KillHistoryAndGuardStore::reload() {
    try {
        std::lock_guard guard(mutex_);
        takeUpFileChangesLocked();
    } catch (...) {
        // Keeping the state held so far is the safe outcome of any failure here.
    }
}

void KillHistoryAndGuardStore::takeUpFileChangesLocked() {
    auto text = platform::files::read(storageURL_);
    if (!text) {
        // A file that vanished gives nothing to take up: the next write stores the state held here.
        std::error_code error;
        bool present =
            std::filesystem::symlink_status(storageURL_, error).type() != std::filesystem::file_type::not_found;
        lastSeenText_.reset();
        lastSeenFileState_ = present && !error ? FileState::unreadable : FileState::missing;
        return;
    }
    if (lastSeenText_ && *lastSeenText_ == *text) {
        return;
    }
    auto decoded = decodeState(*text);
    lastSeenText_ = std::move(text);
    if (decoded) {
        state_ = std::move(*decoded);
        lastSeenFileState_ = FileState::readable;
    } else {
        lastSeenFileState_ = FileState::unreadable;
    }
}

bool KillHistoryAndGuardStore::moveUnreadableFileAsideLocked() {
    const auto base = siblingWithSuffix(storageURL_, ".unreadable-" + compactTimestamp());
    for (int attempt = 1; attempt < 1000; ++attempt) {
        auto aside = attempt == 1 ? base : siblingWithSuffix(base, "-" + std::to_string(attempt));
        std::error_code error;
        if (std::filesystem::symlink_status(aside, error).type() != std::filesystem::file_type::not_found) {
            continue;
        }
        std::filesystem::rename(storageURL_, aside, error);
        if (error) {
            return false;
        }
        lastSeenText_.reset();
        lastSeenFileState_ = FileState::missing;
        return true;
    }
    return false;
}

void KillHistoryAndGuardStore::persistLocked() {
    auto text = encodeState(state_);
    if (!text) {
        return;
    }
    if (!platform::files::writeAtomically(storageURL_, *text)) {
        lastSeenText_ = std::move(text);
        lastSeenFileState_ = FileState::readable;
    }
}

template <class Apply> void KillHistoryAndGuardStore::change(Apply&& apply) noexcept {
    try {
        std::lock_guard guard(mutex_);
        // Without the lock (a folder that cannot be written, say) the change still goes ahead; the
        // write that follows is atomic either way.
        auto fileLock = platform::FileLock::acquire(siblingWithSuffix(storageURL_, ".lock"));
        takeUpFileChangesLocked();
        if (!apply(state_)) {
            return;
        }
        // An unreadable file is kept under another name before anything replaces it; while it cannot
        // be moved, the change stays in memory only.
        if (lastSeenFileState_ == FileState::unreadable && !moveUnreadableFileAsideLocked()) {
            return;
        }
        persistLocked();
    } catch (...) {
        // Persistence errors are not reported; the in-memory state keeps what was applied.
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
    if (entries.empty()) {
        return;
    }
    change([&](ZorvKillPersistedState& state) {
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
        if (std::any_of(rules.begin(), rules.end(), [&](const auto& existing) { return sameApp(existing, rule); })) {
            return false;
        }
        rules.push_back(rule);
        return true;
    });
}

void KillHistoryAndGuardStore::removeGuardRule(const ZorvUUID& id) {
    change([&](ZorvKillPersistedState& state) {
        std::erase_if(state.guardedRules, [&](const auto& rule) { return rule.id == id; });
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
    std::vector<KillLogEntry> logs;
    {
        std::lock_guard guard(mutex_);
        logs = state_.logs;
    }
    return logsCSV(logs);
}

} // namespace zorv
