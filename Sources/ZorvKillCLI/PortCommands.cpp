/*
 * Lists listening ports and the holders of a path, and ends the processes behind either. The two
 * listing commands scan first and let the scanner call back for the names of just the processes it
 * found. The two ending commands take a process snapshot, hand it to a batch that finds and
 * signals the holders, and turn the outcome into messages. A table that could not be read is
 * reported as an error before a result is printed. With JSON on, the reply is one object;
 * otherwise it is tab-separated rows or plain lines, and the exit status is 0 or 1.
 */
#include "ZorvKillCLI/ToolActions.hpp"
#include "ZorvKillCLI/ToolSnapshot.hpp"
#include "ZorvKillCLI/ZorvKillCLI.hpp"
#include "ZorvKillCore/Services/PortAndLockScannerService.hpp"
#include "ZorvKillCore/Services/ProcessActionBatch.hpp"
#include "ZorvKillCore/Services/ProcessSnapshotService.hpp"
#include "ZorvKillCore/Services/UnresponsiveDetectorService.hpp"
#include "ZorvPlatform/PathResolution.hpp"

// The commands for listening ports and open files: list them, or force-kill their owners.
namespace zorv::cli {
namespace {

// Tells a running app when any holder ended.
const HolderKillResult& announced(const HolderKillResult& result) {
    // One success is enough and the notice goes out once, however many holders ended.
    if (result.batch.successCount() > 0) {
        postDataChanged();
    }
    // The reference points at the argument, which is a temporary in both callers. They copy it
    // into `const auto outcome` within the same statement; binding it to a reference there instead
    // would leave it dangling.
    return result;
}

void printMessages(Console& console, const std::vector<std::string>& messages) {
    for (const auto& message : messages) {
        // The line break is added after the cleaning, so it is not part of the text terminalSafe
        // works on.
        console.out << terminalSafe(message) << '\n';
    }
}

// Why unlocking `path` looked for no holder, as one line; the item it reached is named when it differs.
std::string refusalLine(const std::string& path, const HolderKillResult& outcome, const UnlockRefusal& refusal) {
    const std::string why = refusal.reason(ZorvLanguage::en);
    // An unresolved path has no reached item to name, so this case comes before the comparison
    // with resolvedPath.
    if (refusal.unresolved) {
        return "Cannot unlock '" + path + "': " + why + ". Nothing was signalled.";
    }
    // For example, "/a/link" that resolves to "/a/file" reads "Refusing to unlock '/a/link'
    // (/a/file): ...", while a path that resolves to itself gets no parentheses.
    const auto reached = outcome.resolvedPath != path ? " (" + outcome.resolvedPath + ")" : std::string();
    return "Refusing to unlock '" + path + "'" + reached + ": " + why + ". Nothing was signalled.";
}

} // namespace

int ZorvKillCLI::runPorts(Console& console, bool jsonMode) {
    // Only the owners are named, without their users (not shown): the rest of the table is not read.
    auto names = toolSnapshotService();
    // The lambda borrows `names` by reference, so the snapshot service has to be created before
    // the scan and outlive it.
    const auto scan =
        PortAndLockScannerService().scanListeningPortsNamingOwners([&](const std::vector<std::int32_t>& owners) {
            return names.namedProcesses(owners, ProcessSnapshotService::OwnerNames::leftOut);
        });
    // Tables that could not be read say so rather than pass for a machine where nothing listens.
    if (const auto unread = unreadTableMessage(scan.readError)) {
        emitError(console, *unread, jsonMode);
        return 1;
    }
    const auto& ports = scan.ports;
    // An empty list is still a full JSON reply here, with count 0 and an empty array; the sentence
    // for no ports belongs to the text output.
    if (jsonMode) {
        json::Json entries = json::Json::array();
        for (const auto& port : ports) {
            entries.push_back({{"port", port.portNumber},
                               {"proto", port.protocolName},
                               {"pid", port.ownerHidden ? json::Json(nullptr) : json::Json(port.pid)},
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
    // A hidden owner has no usable pid: it shows as "-" here and as null in the JSON, so readers
    // of either form must accept a row without a number.
    for (const auto& port : ports) {
        console.out << ':' << port.portNumber << '\t' << port.protocolName << '\t'
                    << (port.ownerHidden ? std::string("-") : std::to_string(port.pid)) << '\t'
                    << terminalSafe(port.processName) << '\t' << terminalSafe(port.endpoint) << '\t'
                    << terminalSafe(port.executablePath) << '\n';
    }
    return 0;
}

int ZorvKillCLI::runFreePort(Console& console, long port, bool jsonMode) {
    const auto snapshot = takeFreshSnapshot();
    if (const auto unread = unreadTableMessage(snapshot.readError)) {
        emitError(console, *unread, jsonMode);
        return 1;
    }
    // Null stands for no store handed in, and leftOut keeps the desktop from being asked for
    // names. The outcome passes through announced before it is examined, so the notice does not
    // depend on which reply is chosen below.
    const auto outcome =
        announced(ProcessActionBatch(nullptr, toolActionPlatform(DesktopNames::leftOut)).freePort(port, snapshot));
    // The snapshot and the outcome each carry their own read error, so passing the first check
    // does not cover the search for holders.
    if (const auto unread = unreadTableMessage(outcome.readError)) {
        emitError(console, *unread, jsonMode);
        return 1;
    }
    const auto hiddenLine = "Port :" + std::to_string(port) +
                            " is held by another user's process, which this user can neither see nor end. Run the "
                            "command again with sudo to free it.";
    // A hidden owner without a visible holder must be caught before the next test, which would
    // otherwise report the port as free.
    if (outcome.holders.empty() && outcome.heldByHiddenOwner) {
        emitError(console, hiddenLine, jsonMode);
        return 1;
    }
    // A port that is already free counts as success: ok is true, killedCount is 0 and the exit
    // status is 0.
    if (outcome.holders.empty()) {
        const auto message = "No process is currently listening on port :" + std::to_string(port) + ".";
        if (jsonMode) {
            printJSON(console, {{"ok", true}, {"port", port}, {"killedCount", 0}, {"summary", message}});
        } else {
            console.out << message << '\n';
        }
        return 0;
    }
    auto messages = toolMessages(outcome.batch);
    // Here some holders were visible and another was hidden. The hint about sudo follows the
    // results for the visible ones instead of replacing them.
    if (outcome.heldByHiddenOwner) {
        messages.push_back(hiddenLine);
    }
    // The first message serves as the summary, and the counted sentence is used when there is
    // none. With one success and no messages for port 8080 it reads "Freed port :8080 (1
    // process(es) terminated)."
    const auto successes = outcome.batch.successCount();
    const auto summary = messages.empty() ? "Freed port :" + std::to_string(port) + " (" + std::to_string(successes) +
                                                " process(es) terminated)."
                                          : messages.front();
    if (jsonMode) {
        printJSON(console, {{"ok", successes > 0},
                            {"port", port},
                            {"killedCount", successes},
                            {"messages", messages},
                            {"summary", summary}});
    } else {
        printMessages(console, messages);
    }
    // One ended holder is enough for status 0: with two holders of which one could not be ended,
    // killedCount is 1 and ok is true.
    return successes > 0 ? 0 : 1;
}

int ZorvKillCLI::runLocks(Console& console, const std::string& path, bool jsonMode) {
    // An error_code tests true when it holds an error. Checking the path first keeps a path that
    // cannot be resolved from being reported as one that nobody holds.
    if (const std::error_code why = platform::files::whyUnresolved(path)) {
        emitError(console,
                  "Cannot list the holders of '" + path + "': " + unresolvedPathReason(why, ZorvLanguage::en) + ".",
                  jsonMode);
        return 1;
    }
    // Only the holders are named, without their users (not shown): the rest of the table is not read.
    auto names = toolSnapshotService();
    const auto scan =
        PortAndLockScannerService().scanFileLocksNamingOwners(path, [&](const std::vector<std::int32_t>& holders) {
            return names.namedProcesses(holders, ProcessSnapshotService::OwnerNames::leftOut);
        });
    // A scan that could not look everywhere says so rather than name only the holders it reached.
    if (const auto unread = unreadTableMessage(scan.readError)) {
        emitError(console, *unread, jsonMode);
        return 1;
    }
    const auto& owners = scan.owners;
    if (jsonMode) {
        json::Json entries = json::Json::array();
        for (const auto& owner : owners) {
            entries.push_back({{"pid", owner.pid},
                               {"process", owner.processName},
                               {"fd", owner.fileDescriptor},
                               {"executablePath", owner.executablePath}});
        }
        // The summary and the path go into the JSON as they are; the text output below passes the
        // path through terminalSafe instead.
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
    if (const auto unread = unreadTableMessage(snapshot.readError)) {
        emitError(console, *unread, jsonMode);
        return 1;
    }
    const auto outcome =
        announced(ProcessActionBatch(nullptr, toolActionPlatform(DesktopNames::leftOut)).unlockPath(path, snapshot));
    // The refusal is looked at before the read error, so a refused path is answered with its own
    // reason.
    if (const auto refusal = outcome.refusal()) {
        emitError(console, refusalLine(path, outcome, *refusal), jsonMode);
        return 1;
    }
    // A look for holders cut short tried none of them and says why, as `locks` does.
    if (const auto unread = unreadTableMessage(outcome.readError)) {
        emitError(console, *unread, jsonMode);
        return 1;
    }
    // Each spared holder is recorded twice, as a line for the text output and as an object for the
    // JSON, so both forms name the same processes in the same order.
    std::vector<std::string> sparedLines;
    json::Json spared = json::Json::array();
    for (const auto& holder : outcome.spared) {
        sparedLines.push_back(sparedLine(holder));
        spared.push_back({{"pid", holder.pid}, {"process", holder.processName}, {"reason", rawValue(holder.reason)}});
    }
    // Spared holders are named only when there are some, so the usual reply stays as it always was.
    auto withSpared = [&](json::Json reply) {
        if (!outcome.spared.empty()) {
            // The reply was taken by value, so the key is added to the lambda's own copy, which is
            // then returned.
            reply["spared"] = spared;
        }
        return reply;
    };
    // Spared holders are not part of `holders`. If the file is held by one spared process alone,
    // this branch runs, says that nobody outside the session locks it, lists that process and
    // still returns 0.
    if (outcome.holders.empty()) {
        const auto message = outcome.spared.empty()
                                 ? "No process is currently locking '" + path + "'."
                                 : "No process outside this command's own session is locking '" + path + "'.";
        if (jsonMode) {
            printJSON(console, withSpared({{"ok", true}, {"unlockedCount", 0}, {"summary", message}}));
        } else {
            console.out << terminalSafe(message) << '\n';
            printMessages(console, sparedLines);
        }
        return 0;
    }
    const auto messages = toolMessages(outcome.batch);
    // The summary has three cases: at least one success, no attempt made, and attempts that all
    // failed. With two holders tried and one ended, it says "by terminating 1 process(es)" and the
    // exit status is 0.
    const auto successes = outcome.batch.successCount();
    // Holders that started after the process list was read, or ended meanwhile, are not tried.
    const auto summary =
        successes > 0 ? "Unlocked '" + path + "' by terminating " + std::to_string(successes) + " process(es)."
        : outcome.batch.attempts.empty()
            ? "Could not unlock '" + path + "': the processes holding it started or ended while it was looked at."
            : "Could not unlock '" + path + "'.";
    if (jsonMode) {
        printJSON(
            console,
            withSpared(
                {{"ok", successes > 0}, {"unlockedCount", successes}, {"messages", messages}, {"summary", summary}}));
    } else {
        // The summary stands in when there are no messages, so the text output does not stay
        // silent about the holders that were found.
        printMessages(console, messages.empty() ? std::vector<std::string>{summary} : messages);
        printMessages(console, sparedLines);
    }
    return successes > 0 ? 0 : 1;
}

} // namespace zorv::cli
