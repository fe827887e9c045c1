/*
 * Indexes one process list by pid and by parent pid; lookups then read the two maps, and
 * descendantsLeafFirst walks the child lists depth first.
 */
#include "ZorvKillCore/Services/ProcessTreeIndex.hpp"

#include <unordered_set>

namespace zorv {

ProcessTreeIndex::ProcessTreeIndex(const std::vector<ProcessEntry>& processes)
    : source_(&processes), data_(processes.data()), size_(processes.size()) {
    entries_.reserve(processes.size());
    for (const auto& entry : processes) {
        entries_.try_emplace(entry.pid, &entry);
        // A process naming itself as parent, or a parent id of 0 or less, makes no link.
        if (entry.ppid > 0 && entry.ppid != entry.pid) {
            children_[entry.ppid].push_back(entry.pid);
        }
    }
}

const ProcessEntry* ProcessTreeIndex::entry(std::int32_t pid) const {
    const auto found = entries_.find(pid);
    return found == entries_.end() ? nullptr : found->second;
}

std::vector<std::int32_t> ProcessTreeIndex::descendantsLeafFirst(std::int32_t pid) const {
    std::vector<std::int32_t> result;
    if (!children_.contains(pid)) {
        return result;
    }
    // Seeding with pid keeps the root out of its own result and, with the insert test, ends the
    // walk when parent links form a loop.
    std::unordered_set<std::int32_t> visited{pid};
    auto visit = [&](auto& self, std::int32_t parent) -> void {
        const auto found = children_.find(parent);
        if (found == children_.end()) {
            return;
        }
        for (std::int32_t child : found->second) {
            if (visited.insert(child).second) {
                self(self, child);
                result.push_back(child);
            }
        }
    };
    visit(visit, pid);
    return result;
}

} // namespace zorv
