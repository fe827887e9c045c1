#include "ZorvKillCLI/ToolSnapshot.hpp"
#include "ZorvKillCLI/ZorvKillCLI.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"

#include <ostream>

// The commands that look at or act on processes.
namespace zorv::cli {
namespace {

std::vector<ProcessEntry> troubledProcesses(const ProcessSnapshot& snapshot) {
    std::vector<ProcessEntry> kept;
    for (const auto& process : snapshot.processes) {
        if (isProblematic(process.healthState) && !process.isOwnProcess) {
            kept.push_back(process);
        }
    }
    return kept;
}

} // namespace

int ZorvKillCLI::runFrozen(Console& console, bool jsonMode) {
    const auto snapshot = takeFreshSnapshot();
    const auto kept = troubledProcesses(snapshot);
    const auto total = std::to_string(snapshot.processes.size());
    if (jsonMode) {
        json::Json entries = json::Json::array();
        for (const auto& process : kept) {
            entries.push_back({{"pid", process.pid},
                               {"state", std::string(rawValue(process.healthState))},
                               {"name", process.name},
                               {"cpuPercent", process.cpuPercent},
                               {"memoryBytes", process.memoryBytes},
                               {"treeMemoryBytes", process.treeMemoryBytes}});
        }
        const auto summary = kept.empty() ? "No frozen or troubled processes detected (" + total + " total)."
                                          : "Found " + std::to_string(kept.size()) + " frozen/troubled process(es).";
        printJSON(console, {{"ok", true}, {"count", kept.size()}, {"summary", summary}, {"processes", entries}});
        return 0;
    }
    if (kept.empty()) {
        console.out << "No frozen or troubled processes detected (" << total << " total running).\n";
        return 0;
    }
    console.out << "PID\tSTATE\tCPU%\tRAM\tNAME\tPATH\n";
    for (const auto& process : kept) {
        console.out << process.pid << '\t' << rawValue(process.healthState) << '\t' << oneDecimal(process.cpuPercent)
                    << '\t' << ZorvByteFormatter::format(process.memoryBytes) << '\t' << terminalSafe(process.name)
                    << '\t' << terminalSafe(process.shortenedDisplayPath()) << '\n';
    }
    return 0;
}

} // namespace zorv::cli
