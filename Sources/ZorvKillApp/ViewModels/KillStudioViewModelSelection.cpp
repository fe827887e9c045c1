// The studio view model's selection and inspector detail.
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"

#include "ZorvKillApp/ViewModels/ProcessListRules.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <QPointer>
#include <algorithm>

namespace zorv::app {

// Tracks the selected process and loads its inspector detail in the background. loadDetail starts
// a load, joins one already running for the pid, or leaves the entry waiting for a free place;
// detailLoadFinished publishes the result if it is still wanted and then starts the waiting one.
// The selection is stored as a pid, so the entry is looked up in the current snapshot and comes
// back empty once the process has left it. The remaining methods keep a search text per tab and
// tell whether a filter is what empties the list.
std::optional<ProcessEntry> KillStudioViewModel::selectedProcess() const {
    if (!selectedPID()) {
        return std::nullopt;
    }
    const auto& processes = snapshot().processes;
    const std::int32_t pid = *selectedPID();
    const auto found =
        std::find_if(processes.begin(), processes.end(), [pid](const ProcessEntry& p) { return p.pid == pid; });
    return found == processes.end() ? std::nullopt : std::optional<ProcessEntry>(*found);
}

void KillStudioViewModel::selectProcess(const std::optional<ProcessEntry>& process) {
    selectedPID.set(process ? std::optional<std::int32_t>(process->pid) : std::nullopt);
    if (!process) {
        selectedDetail.set(std::nullopt);
        detailWanted_.reset();
        detailLoadWaiting_.reset();
        return;
    }
    loadDetail(*process);
}

void KillStudioViewModel::loadDetail(const ProcessEntry& process) {
    isLoadingDetail.set(true);
    detailWanted_ = process.pid;
    // The load already running for this process answers this selection too.
    if (detailLoadsInFlight_.contains(process.pid)) {
        detailLoadWaiting_.reset();
        return;
    }
    if (detailLoadsInFlight_.size() < maxDetailLoadsInFlight) {
        detailLoadWaiting_.reset();
        startDetailLoad(process);
        return;
    }
    // Only the newest selection waits for a free place; the ones it replaced are no longer wanted.
    detailLoadWaiting_ = process;
}

void KillStudioViewModel::startDetailLoad(const ProcessEntry& process) {
    detailLoadsInFlight_.insert(process.pid);
    // The job works on its own copies of the entry and the process list, as the snapshot may be
    // replaced meanwhile. It follows self only back on the main thread, where the pointer is null
    // if the view model is gone.
    auto job = [services = services_, executor = &executor_, self = QPointer<KillStudioViewModel>(this), process,
                allProcesses = snapshot().processes] {
        ProcessInspectionDetail detail = services->inspectProcess(process, allProcesses);
        executor->onMain([self, pid = process.pid, detail = std::move(detail)]() mutable {
            if (self) {
                self->detailLoadFinished(pid, std::move(detail));
            }
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

void KillStudioViewModel::detailLoadFinished(std::int32_t pid, ProcessInspectionDetail detail) {
    detailLoadsInFlight_.erase(pid);
    // A newer selection, of this process or another, drops what an older one loaded.
    if (detailWanted_ == pid && selectedPID() == std::optional<std::int32_t>(pid)) {
        selectedDetail.set(std::move(detail));
        isLoadingDetail.set(false);
    }
    if (detailLoadWaiting_ && !detailLoadsInFlight_.contains(detailLoadWaiting_->pid)) {
        // Copied out before the reset, which destroys the waiting entry.
        const ProcessEntry next = *detailLoadWaiting_;
        detailLoadWaiting_.reset();
        startDetailLoad(next);
    }
}

// Runs after selectedTab has changed, while searchTab_ still names the tab the current text
// belongs to. Going from apps with "fire" typed to a tab not yet visited stores "fire" under apps
// and clears the field; going back restores it.
void KillStudioViewModel::swapTabSearch() {
    if (selectedTab() == searchTab_) {
        return;
    }
    searchByTab_[searchTab_] = searchQuery();
    searchTab_ = selectedTab();
    const auto kept = searchByTab_.find(searchTab_);
    const std::string restored = kept == searchByTab_.end() ? std::string() : kept->second;
    if (restored != searchQuery()) {
        searchQuery.set(restored);
    }
}

bool KillStudioViewModel::searchHidesEveryProcess() const {
    if (text::trimmed(searchQuery()).empty() || !filteredProcesses().empty()) {
        return false;
    }
    // Filters again with only the search text lifted: true means clearing the search would bring
    // rows back under the same tab and quick filter.
    return !ProcessListRules::filteredProcesses(snapshot().processes, {selectedTab(), quickFilter(), {}, sortMode()})
                .empty();
}

bool KillStudioViewModel::quickFilterHidesEveryProcess() const {
    if (quickFilter() == ProcessQuickFilter::all || !filteredProcesses().empty()) {
        return false;
    }
    // Lifts only the quick filter and keeps the search, so a list that stays empty because of the
    // search gives false.
    return !ProcessListRules::filteredProcesses(snapshot().processes,
                                                {selectedTab(), ProcessQuickFilter::all, searchQuery(), sortMode()})
                .empty();
}

void KillStudioViewModel::jumpToProcess(std::int32_t pid) {
    const auto& processes = snapshot().processes;
    const auto found =
        std::find_if(processes.begin(), processes.end(), [pid](const ProcessEntry& p) { return p.pid == pid; });
    if (found == processes.end()) {
        return;
    }
    // A copy, so the entry stays usable whatever setting the tab and the selection does to the
    // snapshot.
    const ProcessEntry process = *found;
    const bool listTab = selectedTab() == KillSidebarTab::apps || selectedTab() == KillSidebarTab::allProcesses;
    // The apps tab does not list daemons.
    if (!listTab || process.kind == ProcessKind::backgroundDaemon) {
        selectedTab.set(KillSidebarTab::allProcesses);
    }
    selectedPID.set(pid);
    loadDetail(process);
}

void KillStudioViewModel::revealReportFile(const std::string& path) {
    revealOrSay(path);
}

} // namespace zorv::app
