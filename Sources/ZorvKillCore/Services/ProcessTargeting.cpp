/*
 * Picks entries out of a snapshot already taken; the system itself is not asked anything. The
 * bulk-kill list is the troubled list with critical processes filtered out, and `matchesForTarget`
 * copies what `matchingProcesses` points at, so each pair follows one rule. A typed target is
 * tried as a number first and compared with names if it is not one.
 */
#include "ZorvKillCore/Services/ProcessTargeting.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"

#include <charconv>
#include <string_view>

namespace zorv {

std::vector<ProcessEntry> ProcessTargeting::troubledProcesses(const ProcessSnapshot& snapshot) {
    std::vector<ProcessEntry> kept;
    for (const auto& process : snapshot.processes) {
        if (isProblematic(process.healthState) && !process.isOwnProcess) {
            kept.push_back(process);
        }
    }
    return kept;
}

std::vector<ProcessEntry> ProcessTargeting::frozenKillCandidates(const ProcessSnapshot& snapshot) {
    std::vector<ProcessEntry> candidates;
    for (const auto& process : troubledProcesses(snapshot)) {
        if (!process.isCriticalSystemProcess) {
            candidates.push_back(process);
        }
    }
    return candidates;
}

std::vector<ProcessEntry> ProcessTargeting::matchesForTarget(const std::string& target,
                                                             const ProcessSnapshot& snapshot) {
    const auto found = matchingProcesses(target, snapshot);
    std::vector<ProcessEntry> matches;
    matches.reserve(found.size());
    for (const auto* process : found) {
        matches.push_back(*process);
    }
    return matches;
}

std::vector<const ProcessEntry*> ProcessTargeting::matchingProcesses(const std::string& target,
                                                                     const ProcessSnapshot& snapshot) {
    std::vector<const ProcessEntry*> found;
    // A target that reads as a number never falls through to the names: "123" gives an empty list
    // when no process has id 123, even if one is called "123".
    if (auto pid = parseProcessIdentifier(target)) {
        for (const auto& process : snapshot.processes) {
            if (process.pid == *pid) {
                found.push_back(&process);
            }
        }
        return found;
    }
    const auto wanted = text::lowercased(target);
    for (const auto& process : snapshot.processes) {
        // An empty task name is skipped, so an empty target cannot match through it.
        if (!process.isOwnProcess &&
            (text::lowercased(process.name) == wanted || text::lowercased(process.logicalAppName()) == wanted ||
             (!process.taskName.empty() && text::lowercased(process.taskName) == wanted))) {
            found.push_back(&process);
        }
    }
    return found;
}

std::optional<std::int32_t> ProcessTargeting::parseProcessIdentifier(const std::string& text) {
    std::string_view digits(text);
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    // `from_chars` would take a minus itself, so "-5" and "+-5" are turned away here, as is "++5".
    if (digits.empty() || digits.front() == '-' || digits.front() == '+') {
        return std::nullopt;
    }
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Overflow comes back as an error ("2147483648"), and trailing text leaves `end` short of the
    // last character ("12a").
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace zorv
