/*
 * Splits the processes below a tree act's target into those the act may reach and those it leaves
 * alone. The rules are fixed at construction, and a process is judged from its entry, by the
 * critical flag first and the guard rules after. Planning goes through the descendants twice, from
 * the top to find what is spared and then leaves first to list the rest. The spared list that
 * comes out can be turned into a sentence for the user.
 */
#include "ZorvKillCore/Services/TreeSparing.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace zorv {

bool isZombie(const ProcessEntry& process) {
    return process.bsdState.find('Z') != std::string::npos;
}

TreeSparing::TreeSparing(bool protectCritical, std::vector<GuardedAppRule> guardedRules, std::int32_t ownPID)
    : protectCritical_(protectCritical), guardedRules_(std::move(guardedRules)), ownPID_(ownPID) {}

// Critical is tested first, so a process that is both critical and guarded is reported as critical
// while that protection is on.
std::optional<TreeSpareReason> TreeSparing::reasonToSpare(const ProcessEntry& process) const {
    if (protectCritical_ && process.isCriticalSystemProcess) {
        return TreeSpareReason::critical;
    }
    const bool guarded = std::any_of(guardedRules_.begin(), guardedRules_.end(),
                                     [&](const GuardedAppRule& rule) { return rule.matches(process); });
    if (guarded) {
        return TreeSpareReason::guarded;
    }
    return std::nullopt;
}

bool TreeSparing::isUnreachable(const ProcessEntry& process) const {
    return process.pid < 2 || process.pid == ownPID_ || isZombie(process);
}

TreeSparing::Plan TreeSparing::plan(const ProcessTreeIndex& tree, std::int32_t target) const {
    Plan plan;
    const auto descendants = tree.descendantsLeafFirst(target);
    // Walked from the top, so a spared process is met before what it started.
    std::unordered_set<std::int32_t> leftWithAbove;
    // With 20 guarded and 30 and 31 below it, 20 is named with `below` = 2, while 30 and 31 only
    // join `leftWithAbove`: they are skipped here even if a rule matches them, so they are not
    // named a second time.
    for (auto pid = descendants.rbegin(); pid != descendants.rend(); ++pid) {
        if (leftWithAbove.contains(*pid)) {
            continue;
        }
        const auto* entry = tree.entry(*pid);
        if (entry == nullptr) {
            continue;
        }
        if (const auto reason = reasonToSpare(*entry)) {
            const auto below = tree.descendantsLeafFirst(*pid);
            leftWithAbove.insert(below.begin(), below.end());
            plan.spared.push_back({*pid, entry->name, *reason, below.size()});
        }
    }
    for (std::int32_t pid : descendants) {
        const auto* entry = tree.entry(pid);
        const bool spared = std::any_of(plan.spared.begin(), plan.spared.end(),
                                        [pid](const SparedDescendant& item) { return item.pid == pid; });
        // `leftWithAbove` holds what is below a spared process, not that process itself, hence the
        // separate test of `spared`. An id without an entry is judged by its number alone.
        if (leftWithAbove.contains(pid) || spared || pid < 2 || pid == ownPID_ ||
            (entry != nullptr && isZombie(*entry))) {
            continue;
        }
        plan.reachable.push_back(pid);
    }
    return plan;
}

std::string TreeSparing::sparedSentence(const std::vector<SparedDescendant>& spared, ZorvLanguage language) {
    if (spared.empty()) {
        return {};
    }
    std::string english;
    std::string turkish;
    for (const auto& item : spared) {
        const std::string who = item.name + " (PID " + std::to_string(item.pid) + ", ";
        const bool guarded = item.reason == TreeSpareReason::guarded;
        english += (english.empty() ? "" : ", ") + who +
                   (guarded ? "in your Guard List" : "a critical system process") +
                   (item.below > 0 ? ", with the " + std::to_string(item.below) + " below it" : "") + ")";
        turkish += (turkish.empty() ? "" : ", ") + who + (guarded ? "Koruma Listesinde" : "kritik sistem süreci") +
                   (item.below > 0 ? ", altındaki " + std::to_string(item.below) + " süreçle" : "") + ")";
    }
    // The leading space lets the sentence follow another one directly.
    return zorvText(" Spared: " + english + ".", " Korunanlar: " + turkish + ".", {}, language);
}

} // namespace zorv
