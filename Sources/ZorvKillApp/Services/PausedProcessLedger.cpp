/*
 * Keeps the list of stopped processes in memory and mirrors it to a file, from which a later run
 * can continue what this one left stopped. The list is changed under the mutex and the file is
 * brought up to date before the lock is released. Continue signals go through one function that
 * refuses entries too vague to act on. Continuing the leftovers belongs before the first pause or
 * note of a run, since a write replaces the file with this run's entries alone.
 */
#include "ZorvKillApp/Services/PausedProcessLedger.hpp"

#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/PrivateDataFolder.hpp"
#include "ZorvPlatform/ProcessControl.hpp"

#include <algorithm>

namespace zorv::app {

using platform::ProcessSignal;

std::filesystem::path PausedProcessLedger::defaultFolder() {
    return platform::paths::applicationSupport() / "ZorvKill";
}

PausedProcessLedger::PausedProcessLedger(std::filesystem::path folder,
                                         std::shared_ptr<platform::ProcessControl> control)
    : folder_(std::move(folder)), control_(control ? std::move(control) : platform::makeProcessControl()) {}

bool PausedProcessLedger::pause(std::int32_t pid) {
    const auto startTime = control_->startTime(pid);
    if (!startTime) {
        return false;
    }
    // Held until the outcome of the signal is known. Otherwise a resume on another thread could
    // take the entry off between the record and the stop, leaving a stopped process without an
    // entry.
    std::lock_guard guard(mutex_);
    const bool known = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.pid == pid; });
    if (!known) {
        // On record before the signal: an end of the app in between leaves an entry, never a
        // stopped process nobody knows of.
        entries_.push_back({pid, *startTime});
        persistLocked();
    }
    if (control_->sendSignal(pid, ProcessSignal::stop, *startTime).succeeded()) {
        return true;
    }
    // Only an entry added by this call is taken back; one from an earlier pause stays, as its
    // process may still be stopped.
    if (!known) {
        std::erase(entries_, Entry{pid, *startTime});
        persistLocked();
    }
    return false;
}

bool PausedProcessLedger::note(std::int32_t pid, std::uint64_t startTime) {
    if (startTime == 0) {
        const auto current = control_->startTime(pid);
        if (!current) {
            return false;
        }
        startTime = *current;
    }
    std::lock_guard guard(mutex_);
    // An older entry under the same id gives way: with {500, 10} on record, note(500, 20) leaves
    // only {500, 20}.
    std::erase_if(entries_, [&](const Entry& e) { return e.pid == pid; });
    entries_.push_back({pid, startTime});
    persistLocked();
    return true;
}

// With {500, 20} on record, resume(500) signals with start time 20. Without an entry, resume(500,
// 20) uses the caller's 20, and resume(500) ends up with 0, which continueEntry refuses.
void PausedProcessLedger::resume(std::int32_t pid, std::uint64_t startTime) {
    std::optional<Entry> entry;
    {
        std::lock_guard guard(mutex_);
        auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
            return e.pid == pid && (startTime == 0 || e.startTime == startTime);
        });
        if (found != entries_.end()) {
            entry = *found;
            entries_.erase(found);
            persistLocked();
        }
    }
    // Off the record, it is continued only as the process the caller knew (its start time checked as
    // for every other act); without a start time nobody knows which process the id means now.
    continueEntry(entry.value_or(Entry{pid, startTime}));
}

void PausedProcessLedger::forget(std::int32_t pid, std::uint64_t startTime) {
    std::lock_guard guard(mutex_);
    // Both values must match, so a late call about an earlier process leaves the entry of the one
    // that has the id now.
    const auto erased =
        std::erase_if(entries_, [&](const Entry& e) { return e.pid == pid && e.startTime == startTime; });
    if (erased != 0) {
        persistLocked();
    }
}

void PausedProcessLedger::resumeAll() {
    std::vector<Entry> all;
    {
        std::lock_guard guard(mutex_);
        // Emptying the list in one step lets the signals go out without the lock, and a second
        // call finds nothing to continue again.
        all.swap(entries_);
        if (!all.empty()) {
            persistLocked();
        }
    }
    for (const Entry& entry : all) {
        continueEntry(entry);
    }
}

std::vector<PausedProcessLedger::Entry> PausedProcessLedger::resumeLeftovers() {
    auto opening = platform::PrivateDataFolder::openForReading(folder_);
    if (!opening.folder) {
        return {};
    }
    const auto reading = opening.folder->read(fileName, maxFileBytes);
    if (reading.status != platform::PrivateDataFolder::ReadStatus::ok) {
        return {};
    }
    const std::vector<Entry> leftovers = decode(reading.contents);
    std::vector<Entry> resumed;
    for (const Entry& entry : leftovers) {
        // An entry that is refused or whose signal fails is missing from the result, yet it leaves
        // the file below like the others and is not tried at the next start.
        if (continueEntry(entry)) {
            resumed.push_back(entry);
        }
    }
    std::lock_guard guard(mutex_);
    std::erase_if(entries_, [&](const Entry& entry) {
        return std::find(leftovers.begin(), leftovers.end(), entry) != leftovers.end();
    });
    persistLocked(); // what this run has recorded since, without the leftovers
    return resumed;
}

std::vector<PausedProcessLedger::Entry> PausedProcessLedger::entries() const {
    std::lock_guard guard(mutex_);
    return entries_;
}

bool PausedProcessLedger::contains(std::int32_t pid) const {
    std::lock_guard guard(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.pid == pid; });
}

// Ids of 0 and below can mean whole groups of processes to kill(2), and 1 is the init process, so
// none of them is signalled.
bool PausedProcessLedger::continueEntry(const Entry& entry) {
    // A start time of 0 would mean "whoever has the id now": such an entry is never acted on.
    if (entry.pid <= 1 || entry.startTime == 0) {
        return false;
    }
    return control_->sendSignal(entry.pid, ProcessSignal::continueRunning, entry.startTime).succeeded();
}

// An empty list still gives a "paused" key with an empty array, which decode reads back as no
// entries.
std::string PausedProcessLedger::encode(const std::vector<Entry>& entries) {
    json::Json list = json::Json::array();
    for (const Entry& entry : entries) {
        list.push_back({{"pid", entry.pid}, {"startTime", entry.startTime}});
    }
    return json::Json{{"paused", list}}.dump(2) + "\n";
}

std::vector<PausedProcessLedger::Entry> PausedProcessLedger::decode(std::string_view text) {
    std::vector<Entry> entries;
    // Parsing is told not to throw, so broken text gives a value that is not an object and ends as
    // an empty list.
    const json::Json document = json::Json::parse(text, nullptr, false);
    if (!document.is_object() || !document.contains("paused") || !document["paused"].is_array()) {
        return entries;
    }
    for (const auto& item : document["paused"]) {
        if (!item.is_object() || !item.contains("pid") || !item.contains("startTime") ||
            !item["pid"].is_number_integer() || !item["startTime"].is_number_unsigned()) {
            continue;
        }
        // Read as 64 bits so the range is checked before narrowing: 4294967298 would otherwise
        // turn into process id 2.
        const auto pid = item["pid"].get<std::int64_t>();
        if (pid < 2 || pid > INT32_MAX) {
            continue;
        }
        entries.push_back({static_cast<std::int32_t>(pid), item["startTime"].get<std::uint64_t>()});
    }
    return entries;
}

// The caller holds mutex_, which must not be locked again here. An empty list is still written
// over an existing file, or its old entries would come back at the next start.
void PausedProcessLedger::persistLocked() {
    if (entries_.empty()) {
        // Nothing to keep and no file yet: no folder is made for it.
        auto existing = platform::PrivateDataFolder::openForReading(folder_);
        if (!existing.folder || !existing.folder->contains(fileName)) {
            return;
        }
    }
    auto opening = platform::PrivateDataFolder::openForWriting(folder_);
    if (!opening.folder) {
        return;
    }
    // A write that fails keeps the entries in memory; the orderly quit still continues them.
    opening.folder->replace(fileName, encode(entries_));
}

} // namespace zorv::app
