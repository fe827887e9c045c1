#pragma once

#include "ZorvKillCore/Models/GuardedAppRule.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Services/ProcessTreeIndex.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// Whether the process has exited and waits for its parent to collect it: no thread of it is left, so
// no signal can reach it.
bool isZombie(const ProcessEntry& process);

// Why a tree act leaves a process below its target alone.
enum class TreeSpareReason {
    guarded,  // the user's guard list protects it
    critical, // a critical system process, while critical processes are protected
};

// A process below the target of a tree act that was left alone, with how many processes below it were
// left with it (what a guarded app started is part of that app).
struct SparedDescendant {
    std::int32_t pid = 0;
    std::string name;
    TreeSpareReason reason = TreeSpareReason::guarded;
    std::size_t below = 0;

    bool operator==(const SparedDescendant&) const = default;
};

// The processes under a tree act's target that it leaves alone: the guarded and, with critical
// protection, the critical ones, each with everything below it; and, unnamed, what no act may reach
// (ids below 2, this program, zombies). The target itself is the protection rules' to judge. Holds the
// rules it was made with and nothing else.
class TreeSparing {
public:
    // `guardedRules` empty: the guard list is not applied (an act that bypasses it, or that has none).
    TreeSparing(bool protectCritical, std::vector<GuardedAppRule> guardedRules, std::int32_t ownPID);

    // Why `process` is left alone, by name; none when the act may reach it as far as this goes.
    std::optional<TreeSpareReason> reasonToSpare(const ProcessEntry& process) const;

    // Whether no act may reach `process` at all, unnamed: an id below 2, this program, or a zombie.
    bool isUnreachable(const ProcessEntry& process) const;

    // The target's descendants in `tree` that the act may reach, leaves first as
    // `ProcessTreeIndex::descendantsLeafFirst` gives them, and those it spares, the highest first.
    struct Plan {
        std::vector<std::int32_t> reachable;
        std::vector<SparedDescendant> spared;
    };
    Plan plan(const ProcessTreeIndex& tree, std::int32_t target) const;

    // Whether it was made with these rules, so that one sparing serves every tree of a batch.
    bool holds(bool protectCritical, const std::vector<GuardedAppRule>& guardedRules, std::int32_t ownPID) const {
        return protectCritical_ == protectCritical && ownPID_ == ownPID && guardedRules_ == guardedRules;
    }

    // " Spared: A (PID 5, in your Guard List), …" in `language`; empty when none was spared.
    static std::string sparedSentence(const std::vector<SparedDescendant>& spared, ZorvLanguage language);

private:
    bool protectCritical_;
    std::vector<GuardedAppRule> guardedRules_;
    std::int32_t ownPID_;
};

} // namespace zorv
