#include "ZorvKillCLI/ToolActions.hpp"
#include "ZorvKillCLI/ToolSnapshot.hpp"
#include "ZorvKillCLI/ZorvKillCLI.hpp"
#include "ZorvKillCore/Services/KillHistoryAndGuardStore.hpp"
#include "ZorvKillCore/Services/PortAndLockScannerService.hpp"
#include "ZorvKillCore/Services/ProcessTerminationService.hpp"

#include <ostream>
#include <set>
#include <unistd.h>

// The commands for listening ports and open files: list them, or force-kill their owners.
namespace zorv::cli {
namespace {

struct ForceKillOutcome {
    std::int64_t successes = 0;
    std::vector<std::string> messages;
};

// Force-kills each process once, without the guard list, logging every attempt; a process that is not
// in the snapshot (it started later) is skipped silently.
ForceKillOutcome forceKillEach(const std::set<std::int32_t>& pids, const ProcessSnapshot& snapshot) {
    ForceKillOutcome outcome;
    const ProcessTerminationService termination;
    KillHistoryAndGuardStore store;
    for (auto pid : pids) {
        auto found = std::find_if(snapshot.processes.begin(), snapshot.processes.end(),
                                  [pid](const ProcessEntry& process) { return process.pid == pid; });
        if (found == snapshot.processes.end()) {
            continue;
        }
        auto result = termination.execute(KillAction::forceKill, *found, snapshot.processes, true, {}, false);
        store.appendLog(logEntryFor(*found, KillAction::forceKill, result));
        outcome.successes += result.succeeded ? 1 : 0;
        outcome.messages.push_back(result.message);
    }
    if (outcome.successes > 0) {
        postDataChanged();
    }
    return outcome;
}

void printMessages(Console& console, const std::vector<std::string>& messages) {
    for (const auto& message : messages) {
        console.out << terminalSafe(message) << '\n';
    }
}

} // namespace

int ZorvKillCLI::runPorts(Console& console, bool jsonMode) {
    const auto snapshot = takeFreshSnapshot();
    const auto ports = PortAndLockScannerService().scanListeningPorts(snapshot.processes);
    if (jsonMode) {
        json::Json entries = json::Json::array();
        for (const auto& port : ports) {
            entries.push_back({{"port", port.portNumber},
                               {"proto", port.protocolName},
                               {"pid", port.pid},
                               {"process", port.processName},
                               {"endpoint", port.endpoint},
                               {"path", port.executablePath}});
        }
        printJSON(console, {{"ok", true},
                            {"count", ports.size()},
                            {"summary", "Found " + std::to_string(ports.size()) + " listening port(s)."},
                            {"ports", entries}});
        return 0;
    }
    if (ports.empty()) {
        console.out << "No listening ports found.\n";
        return 0;
    }
    console.out << "PORT\tPROTO\tPID\tPROCESS\tENDPOINT\tPATH\n";
    for (const auto& port : ports) {
        console.out << ':' << port.portNumber << '\t' << port.protocolName << '\t' << port.pid << '\t'
                    << terminalSafe(port.processName) << '\t' << terminalSafe(port.endpoint) << '\t'
                    << terminalSafe(port.executablePath) << '\n';
    }
    return 0;
}

int ZorvKillCLI::runFreePort(Console& console, long port, bool jsonMode) {
    const auto snapshot = takeFreshSnapshot();
    std::set<std::int32_t> owners;
    for (const auto& entry : PortAndLockScannerService().scanListeningPorts(snapshot.processes)) {
        if (entry.portNumber == port) {
            owners.insert(entry.pid);
        }
    }
    if (owners.empty()) {
        const auto message = "No process is currently listening on port :" + std::to_string(port) + ".";
        if (jsonMode) {
            printJSON(console, {{"ok", true}, {"port", port}, {"killedCount", 0}, {"summary", message}});
        } else {
            console.out << message << '\n';
        }
        return 0;
    }
    const auto outcome = forceKillEach(owners, snapshot);
    const auto summary = outcome.messages.empty() ? "Freed port :" + std::to_string(port) + " (" +
                                                        std::to_string(outcome.successes) + " process(es) terminated)."
                                                  : outcome.messages.front();
    if (jsonMode) {
        printJSON(console, {{"ok", outcome.successes > 0},
                            {"port", port},
                            {"killedCount", outcome.successes},
                            {"messages", outcome.messages},
                            {"summary", summary}});
    } else {
        printMessages(console, outcome.messages);
    }
    return outcome.successes > 0 ? 0 : 1;
}

int ZorvKillCLI::runLocks(Console& console, const std::string& path, bool jsonMode) {
    const auto snapshot = takeFreshSnapshot();
    const auto owners = PortAndLockScannerService().scanFileLocks(path, snapshot.processes);
    if (jsonMode) {
        json::Json entries = json::Json::array();
        for (const auto& owner : owners) {
            entries.push_back({{"pid", owner.pid},
                               {"process", owner.processName},
                               {"fd", owner.fileDescriptor},
                               {"executablePath", owner.executablePath}});
        }
        const auto summary = owners.empty() ? "No processes locking " + path + "."
                                            : std::to_string(owners.size()) + " process(es) locking " + path + ".";
        printJSON(console,
                  {{"ok", true}, {"path", path}, {"count", owners.size()}, {"summary", summary}, {"owners", entries}});
        return 0;
    }
    if (owners.empty()) {
        console.out << "No running process is holding a lock on '" << terminalSafe(path) << "'.\n";
        return 0;
    }
    console.out << "PID\tFD\tPROCESS\tPATH\n";
    for (const auto& owner : owners) {
        console.out << owner.pid << '\t' << terminalSafe(owner.fileDescriptor) << '\t'
                    << terminalSafe(owner.processName) << '\t' << terminalSafe(owner.executablePath) << '\n';
    }
    return 0;
}

int ZorvKillCLI::runUnlock(Console& console, const std::string& path, bool jsonMode) {
    const auto snapshot = takeFreshSnapshot();
    // Never the system's first processes, the tool itself, or the shell that started it (which often
    // holds the folder open as its working folder).
    const std::int32_t ownPID = ::getpid();
    const std::int32_t parentPID = ::getppid();
    std::set<std::int32_t> holders;
    for (const auto& owner : PortAndLockScannerService().scanFileLocks(path, snapshot.processes)) {
        if (owner.pid >= 2 && owner.pid != ownPID && owner.pid != parentPID) {
            holders.insert(owner.pid);
        }
    }
    if (holders.empty()) {
        const auto message = "No process is currently locking '" + path + "'.";
        if (jsonMode) {
            printJSON(console, {{"ok", true}, {"unlockedCount", 0}, {"summary", message}});
        } else {
            console.out << terminalSafe(message) << '\n';
        }
        return 0;
    }
    const auto outcome = forceKillEach(holders, snapshot);
    const auto summary = outcome.successes > 0 ? "Unlocked '" + path + "' by terminating " +
                                                     std::to_string(outcome.successes) + " process(es)."
                                               : "Could not unlock '" + path + "'.";
    if (jsonMode) {
        printJSON(console, {{"ok", outcome.successes > 0},
                            {"unlockedCount", outcome.successes},
                            {"messages", outcome.messages},
                            {"summary", summary}});
    } else {
        printMessages(console, outcome.messages);
    }
    return outcome.successes > 0 ? 0 : 1;
}

} // namespace zorv::cli
