#include "ZorvKillCLI/ToolActions.hpp"

#include "ZorvKit/System/ZorvSuiteCLIBridge.hpp"

namespace zorv::cli {

KillLogEntry logEntryFor(const ProcessEntry& process, KillAction action, const KillOperationResult& result) {
    return KillLogEntry{ZorvUUID::random(),
                        std::chrono::system_clock::now(),
                        process.name,
                        process.pid,
                        process.bundleIdentifier,
                        action,
                        static_cast<std::int64_t>(result.affectedPIDs.size()),
                        result.succeeded,
                        result.message};
}

void postDataChanged() {
    platform::Announcements::system().post("com.vantorel.suite.datachanged.zorvkill");
}

} // namespace zorv::cli
