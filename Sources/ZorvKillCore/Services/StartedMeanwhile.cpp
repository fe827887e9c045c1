/*
 * Finds the processes that appeared during a tree act and picks those that may belong to the tree.
 * The first function compares process ids issued before and after; the second filters its result
 * by parent, group and task name.
 */
#include "ZorvKillCore/Services/StartedMeanwhile.hpp"

#include <unordered_set>

namespace zorv::started_meanwhile {

namespace {

// The process that collects the orphans of its namespace when no ancestor of theirs is marked to.
constexpr std::int32_t namespaceFirstProcess = 1;

} // namespace

std::optional<std::vector<platform::StartedProcess>> since(platform::ProcessControl& control, std::int64_t lastBefore) {
    const auto now = control.lastIssuedProcessID();
    if (!now) {
        return std::nullopt;
    }
    if (*now == lastBefore) {
        return std::vector<platform::StartedProcess>{};
    }
    return control.processesIssuedBetween(lastBefore, *now);
}

std::vector<platform::StartedProcess> leftBehind(const std::vector<platform::StartedProcess>& started,
                                                 const ProcessTreeIndex& tree, std::int32_t target) {
    const auto* listed = tree.entry(target);
    // An unlisted target leaves group 0 and no ancestors, so nothing matches below and `listed` is
    // not read there. Group 0 switches the group test off.
    const std::int32_t group = listed != nullptr ? listed->pgid : 0;
    std::unordered_set<std::int32_t> ancestors;
    for (const auto* above = listed; above != nullptr && above->ppid > 0;) {
        // A parent seen twice means the listing loops; the size limit bounds the climb as well.
        if (!ancestors.insert(above->ppid).second || ancestors.size() > 4096) {
            break;
        }
        above = tree.entry(above->ppid);
    }
    std::vector<platform::StartedProcess> found;
    for (const auto& process : started) {
        if (ancestors.count(process.ppid) != 0 && (group == 0 || process.pgid == group) &&
            (process.ppid == namespaceFirstProcess || process.taskName == listed->taskName)) {
            found.push_back(process);
        }
    }
    return found;
}

} // namespace zorv::started_meanwhile
