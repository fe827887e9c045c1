/*
 * Lists troubled processes, ends the frozen ones, and applies a chosen action to the processes a
 * target matches. The two acting handlers read the guard rules, decide from them how processes are
 * named, and pass a snapshot and a batch to killFrozenIn or processActionIn. Those functions hold
 * the shared flow: check the snapshot, let the batch act, report a refusal or an empty match, then
 * print the result. The shorter overloads build a default batch for a caller that brings its own
 * snapshot. A running app is notified after at least one success.
 */
#include "ZorvKillCLI/ProcessCommands.hpp"
#include "ZorvKillCLI/ToolActions.hpp"
#include "ZorvKillCLI/ToolSnapshot.hpp"
#include "ZorvKillCLI/ZorvKillCLI.hpp"
#include "ZorvKillCore/Services/ProcessActionBatch.hpp"
#include "ZorvKillCore/Services/ProcessTargeting.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"

// The commands that look at or act on processes.
namespace zorv::cli {
namespace {

// The separator is added once the text is no longer empty, so {"a", "b"} with ", " gives "a, b".
// Empty items at the front therefore leave no separator behind.
std::string joined(const std::vector<std::string>& items, const std::string& separator) {
    std::string text;
    for (const auto& item : items) {
        text += (text.empty() ? "" : separator) + item;
    }
    return text;
}

} // namespace

int ZorvKillCLI::runFrozen(Console& console, bool jsonMode) {
    const auto snapshot = takeFreshTroubledSnapshot();
    if (const auto unread = unreadTableMessage(snapshot.readError)) {
        ZorvKillCLI::emitError(console, *unread, jsonMode);
        return 1;
    }
    const auto kept = ProcessTargeting::troubledProcesses(snapshot);
    // The total counts the whole snapshot, not the kept rows, so the reply for no findings shows
    // how many processes were looked at.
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
        ZorvKillCLI::printJSON(console,
                               {{"ok", true}, {"count", kept.size()}, {"summary", summary}, {"processes", entries}});
        return 0;
    }
    // Finding nothing is a success: both output forms return 0, and status 1 is left for a table
    // that could not be read.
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

int ZorvKillCLI::runKillFrozen(Console& console, bool jsonMode) {
    // The guard list decides whether the desktop must name the apps before the snapshot is taken.
    auto store = std::make_shared<KillHistoryAndGuardStore>();
    const auto names = desktopNamesFor(store->snapshot().guardedRules);
    // `names` is worked out beforehand because the store is moved into the batch here and C++ does
    // not fix the order in which arguments are evaluated. Reading the rules inside this call could
    // meet an already emptied pointer. The same choice goes to the snapshot and to the platform,
    // so both treat desktop names alike.
    return killFrozenIn(console, jsonMode, takeFreshSnapshot(names),
                        ProcessActionBatch(std::move(store), toolActionPlatform(names)));
}

int ZorvKillCLI::runProcessAction(Console& console, const std::string& target, KillAction action, bool jsonMode) {
    auto store = std::make_shared<KillHistoryAndGuardStore>();
    const auto names = desktopNamesFor(store->snapshot().guardedRules);
    // As in runKillFrozen, the rules are read before the store is moved, and one naming choice
    // serves both the snapshot and the batch.
    return processActionIn(console, target, action, jsonMode, takeActSnapshot(names),
                           ProcessActionBatch(std::move(store), toolActionPlatform(names)));
}

int killFrozenIn(Console& console, bool jsonMode, const ProcessSnapshot& snapshot) {
    return killFrozenIn(console, jsonMode, snapshot,
                        ProcessActionBatch(nullptr, toolActionPlatform(DesktopNames::leftOut)));
}

int processActionIn(Console& console, const std::string& target, KillAction action, bool jsonMode,
                    const ProcessSnapshot& snapshot) {
    return processActionIn(console, target, action, jsonMode, snapshot,
                           ProcessActionBatch(nullptr, toolActionPlatform(DesktopNames::leftOut)));
}

int killFrozenIn(Console& console, bool jsonMode, const ProcessSnapshot& snapshot, const ProcessActionBatch& actions) {
    // This check comes before the batch acts, so nothing is signalled on the strength of a table
    // that was not fully read.
    if (const auto unread = unreadTableMessage(snapshot.readError)) {
        ZorvKillCLI::emitError(console, *unread, jsonMode);
        return 1;
    }
    const auto batch = actions.killFrozen(snapshot);
    // A refusal concerns the whole batch and replaces the usual reply; trouble with a single
    // process is told through its attempt further down.
    if (batch.refusal) {
        ZorvKillCLI::emitError(console, *batch.refusal, jsonMode);
        return 1;
    }
    // Both lists must be empty for this reply. If something was found but not ended, the code goes
    // on to explain it and does not claim that nothing was frozen.
    if (batch.attempts.empty() && batch.ended.empty()) {
        const std::string summary = "No frozen or unresponsive apps detected.";
        if (jsonMode) {
            ZorvKillCLI::printJSON(
                console,
                {{"ok", true}, {"killedCount", 0}, {"killedNames", json::Json::array()}, {"summary", summary}});
        } else {
            console.out << summary << '\n';
        }
        return 0;
    }
    const auto killedNames = batch.succeededNames();
    if (!killedNames.empty()) {
        postDataChanged();
    }
    // Two successes named "a" and "b" give "Terminated 2 frozen process(es): a, b."
    const auto summary = killedNames.empty() ? std::string("Could not terminate any frozen process.")
                                             : "Terminated " + std::to_string(killedNames.size()) +
                                                   " frozen process(es): " + joined(killedNames, ", ") + ".";
    if (jsonMode) {
        ZorvKillCLI::printJSON(console, {{"ok", !killedNames.empty()},
                                         {"killedCount", killedNames.size()},
                                         {"killedNames", killedNames},
                                         {"details", toolMessages(batch)},
                                         {"summary", summary}});
    } else {
        console.out << terminalSafe(summary) << '\n';
        // What was not done says why: protected, denied, or a zombie only its parent can collect.
        for (const auto& attempt : batch.attempts) {
            if (!attempt.result.succeeded) {
                console.out << terminalSafe(toolMessage(attempt)) << '\n';
            }
        }
        if (const auto ended = endedLine(batch.ended)) {
            console.out << terminalSafe(*ended) << '\n';
        }
    }
    // The condition groups as (no names or some left) ? 1 : 0. A partly successful run can thus
    // report ok as true in the JSON and still exit with 1; scripts that need every process gone
    // should test the status.
    return killedNames.empty() || leftSomeUnended(batch) ? 1 : 0;
}

int processActionIn(Console& console, const std::string& target, KillAction action, bool jsonMode,
                    const ProcessSnapshot& snapshot, const ProcessActionBatch& actions) {
    if (const auto unread = unreadTableMessage(snapshot.readError)) {
        ZorvKillCLI::emitError(console, *unread, jsonMode);
        return 1;
    }
    const auto batch = actions.actOnTarget(target, action, snapshot);
    if (batch.refusal) {
        ZorvKillCLI::emitError(console, *batch.refusal, jsonMode);
        return 1;
    }
    // A target that matches nothing is an error, unlike an empty search in killFrozenIn, because
    // the user named something specific. Spared processes count as matches, so they get past this
    // test and are explained below.
    if (batch.attempts.empty() && batch.spared.empty() && batch.ended.empty()) {
        ZorvKillCLI::emitError(console, "No running process matched '" + target + "'.", jsonMode);
        return 1;
    }
    auto messages = toolMessages(batch);
    json::Json spared = json::Json::array();
    // Spared lines are appended after the batch's own messages. Since the JSON summary is the
    // first message, a spared line takes that place just when toolMessages returned none.
    for (const auto& holder : batch.spared) {
        messages.push_back(sparedLine(holder));
        spared.push_back({{"pid", holder.pid}, {"process", holder.processName}, {"reason", rawValue(holder.reason)}});
    }
    const auto successes = batch.successCount();
    if (successes > 0) {
        postDataChanged();
    }
    if (jsonMode) {
        json::Json reply = {{"ok", successes > 0},
                            {"action", std::string(rawValue(action))},
                            {"killedCount", successes},
                            {"messages", messages},
                            {"summary", messages.front()}};
        // Spared processes are named only when there are some, so the usual reply stays as it was.
        if (!batch.spared.empty()) {
            reply["spared"] = spared;
        }
        ZorvKillCLI::printJSON(console, reply);
    } else {
        for (const auto& message : messages) {
            console.out << terminalSafe(message) << '\n';
        }
    }
    // Status 0 needs at least one success and nothing left unended. A target whose matches were
    // all spared has no successes, so it prints the reasons and returns 1.
    return successes > 0 && !leftSomeUnended(batch) ? 0 : 1;
}

} // namespace zorv::cli
