#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// The process actions; the raw value is the case name, as stored in files and printed in JSON.
enum class KillAction {
    forceKill,
    killTree,
    gracefulQuit,
    killAndRelaunch,
    suspend,
    resume,
    adminForceKill,
    throttleLowPriority,
    restoreNormalPriority,
    repairResetStateAndRelaunch,
};

inline constexpr std::array<KillAction, 10> allKillActions{KillAction::forceKill,
                                                           KillAction::killTree,
                                                           KillAction::gracefulQuit,
                                                           KillAction::killAndRelaunch,
                                                           KillAction::suspend,
                                                           KillAction::resume,
                                                           KillAction::adminForceKill,
                                                           KillAction::throttleLowPriority,
                                                           KillAction::restoreNormalPriority,
                                                           KillAction::repairResetStateAndRelaunch};

std::string_view rawValue(KillAction action);
bool fromRawValue(std::string_view text, KillAction& out);

// The outcome of one action, with a message ready to show in the interface language of the moment.
struct KillOperationResult {
    KillAction action = KillAction::forceKill;
    std::string targetName;
    std::int32_t rootPID = 0;
    std::vector<std::int32_t> affectedPIDs;
    bool succeeded = false;
    bool requiresAdminPrivilege = false;
    bool blockedByProtection = false;
    // Done in part only: the message names what it meant to end and left running.
    bool incomplete = false;
    // Nothing was done: the process had ended on its own before the act reached it.
    bool targetEnded = false;
    std::string message;
    // What the system itself said about a failure (the administrator prompt's or a tool's own words),
    // for the log; the message says it in the interface language.
    std::string systemDetail;

    bool operator==(const KillOperationResult&) const = default;
};

} // namespace zorv
