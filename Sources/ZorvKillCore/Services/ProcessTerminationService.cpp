/*
 * Applies an action to one process or a whole tree and turns the system's answer into a result
 * with an English or Turkish message. The acts ask for a refusal first (this program, kernel
 * threads, protected critical processes), then send signals tied to a process id and its start
 * time, so that a reused id is not taken for the chosen process. Trees killed as a batch share one
 * `TreeKillFollowUp`, and the caller must end the batch with `finishTreeKills`, which does the
 * remaining work and returns the results that replace earlier ones. Relaunching builds on the tree
 * kill, while the administrator kill puts the whole tree on one command behind one prompt.
 */
#include "ZorvKillCore/Services/ProcessTerminationService.hpp"
#include "ZorvKillCore/Services/AdminPromptTexts.hpp"
#include "ZorvKillCore/Services/StartedMeanwhile.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Host.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

namespace zorv {

using platform::ProcessSignal;

namespace {

// Pauses between the two SIGKILL passes of a tree kill, for processes that were mid-exit or had
// just forked.
constexpr auto secondPassDelay = std::chrono::microseconds(60000);

std::string pidString(const ProcessEntry& target) {
    return std::to_string(target.pid);
}

// Needed for the English text alone, since Turkish keeps the noun singular after a number. A count
// of 0 takes the plural.
std::string processesWord(std::size_t count) {
    return count == 1 ? "process" : "processes";
}

// Leaves the outcome flags at their defaults, so a caller that did something has to set
// `succeeded` itself; a result returned straight from here does not claim success.
KillOperationResult makeResult(KillAction action, const ProcessEntry& target) {
    KillOperationResult result;
    result.action = action;
    result.targetName = target.name;
    result.rootPID = target.pid;
    return result;
}

// Differs from `failure` by `blockedByProtection`, which lets a caller tell "we declined to try"
// from "we tried and it did not work" without reading the message.
KillOperationResult protectionRefusal(KillAction action, const ProcessEntry& target, std::string message) {
    auto result = makeResult(action, target);
    result.blockedByProtection = true;
    result.message = std::move(message);
    return result;
}

KillOperationResult failure(KillAction action, const ProcessEntry& target, std::string message) {
    auto result = makeResult(action, target);
    result.message = std::move(message);
    return result;
}

// The target's start time comes from the entry the caller chose, not from the index, so it is
// there even when the process list does not hold the target. An id that the index does not know
// gives 0.
std::uint64_t startTimeOf(std::int32_t pid, const ProcessEntry& target, const ProcessTreeIndex& tree) {
    if (pid == target.pid) {
        return target.startTime;
    }
    const auto* entry = tree.entry(pid);
    return entry == nullptr ? 0 : entry->startTime;
}

// The ids an administrator kill may name: at least 2, not this program, each once, ascending.
std::optional<std::vector<std::int32_t>> adminKillTargets(const std::vector<std::int32_t>& pids, std::int32_t ownPID) {
    // To `kill`, 0 and negative ids mean process groups or every process, and 1 is init, so none
    // of them may reach a command run with administrator rights.
    std::vector<std::int32_t> kept;
    for (std::int32_t pid : pids) {
        if (pid >= 2 && pid != ownPID) {
            kept.push_back(pid);
        }
    }
    // `unique` drops equal neighbours only, so the sort has to come first: {40, 7, 40, 1} is
    // filtered to {40, 7, 40}, sorted to {7, 40, 40} and ends as {7, 40}.
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    if (kept.empty()) {
        return std::nullopt;
    }
    return kept;
}

// The action a guard rule refused, as its message names it: "to <verb>", "<verb> için".
std::pair<std::string, std::string> guardedActionVerb(KillAction action) {
    switch (action) {
    case KillAction::suspend:
        return {"pause", "Duraklatmak"};
    case KillAction::throttleLowPriority:
        return {"throttle", "Yavaşlatmak"};
    case KillAction::restoreNormalPriority:
        return {"change its priority", "Önceliğini değiştirmek"};
    case KillAction::gracefulQuit:
        return {"quit", "Kapatmak"};
    case KillAction::repairResetStateAndRelaunch:
        return {"repair", "Onarmak"};
    // The killing actions share this wording. Resuming has no case because `refusal`, the one
    // caller, does not apply the Guard List to it.
    default:
        return {"kill", "Öldürmek"};
    }
}

// What an action on a zombie could not do, as the message says it.
std::pair<std::string, std::string> undoneVerb(KillAction action) {
    switch (action) {
    case KillAction::suspend:
        return {"paused", "duraklatılamaz"};
    case KillAction::resume:
        return {"resumed", "devam ettirilemez"};
    case KillAction::throttleLowPriority:
    case KillAction::restoreNormalPriority:
        return {"reniced", "önceliği değiştirilemez"};
    default:
        return {"killed", "öldürülemez"};
    }
}

// What an action did not do to a process, as a refusal or failure names it: "was not <verb>",
// "<Turkish verb>".
std::pair<std::string, std::string> notDoneVerb(KillAction action) {
    switch (action) {
    case KillAction::gracefulQuit:
        return {"asked to quit", "kapatılması istenmedi"};
    case KillAction::suspend:
        return {"paused", "duraklatılmadı"};
    case KillAction::resume:
        return {"resumed", "devam ettirilmedi"};
    case KillAction::throttleLowPriority:
    case KillAction::restoreNormalPriority:
        return {"reniced", "önceliği değiştirilmedi"};
    default:
        return {"killed", "öldürülmedi"};
    }
}

// "<name> (PID <pid>)"
std::string whoIs(const ProcessEntry& target) {
    return target.name + " (PID " + pidString(target) + ")";
}

// The process had ended before the signal reached it: nothing was done to it.
KillOperationResult exitedResult(KillAction action, const ProcessEntry& target,
                                 ZorvLanguage language = ZorvLanguage::current()) {
    // The wording follows the action, so a resume that came too late says "was not resumed" rather
    // than "was not killed".
    const auto [verb, turkishVerb] = notDoneVerb(action);
    const auto who = whoIs(target);
    auto result = failure(action, target,
                          zorvText(who + " had already exited, so it was not " + verb + ".",
                                   who + " zaten sonlanmıştı; " + turkishVerb + ".", {}, language));
    // Set apart from an ordinary failure: the process is gone although this act did not end it,
    // and a caller can tell so without reading the message.
    result.targetEnded = true;
    return result;
}

// The system refused the signal for a reason other than permission.
KillOperationResult refusedSignalResult(KillAction action, const ProcessEntry& target, const std::string& errorText,
                                        ZorvLanguage language = ZorvLanguage::current()) {
    const auto [verb, turkishVerb] = notDoneVerb(action);
    const auto who = whoIs(target);
    return failure(action, target,
                   zorvText(who + " was not " + verb + ": " + errorText, who + " " + turkishVerb + ": " + errorText, {},
                            language));
}

// " Still running: A (PID 5, permission denied), …" in `language`; empty when nothing was left.
std::string leftRunningSentence(const std::vector<TreeKillRun::LeftRunning>& left, ZorvLanguage language) {
    // The sentence begins with a space because it is appended to a finished one; returning an
    // empty string lets callers append it without a check of their own.
    if (left.empty()) {
        return {};
    }
    std::string english;
    std::string turkish;
    for (const auto& item : left) {
        using Why = TreeKillRun::LeftRunning::Why;
        const std::string who = item.name + " (PID " + std::to_string(item.pid) + ", ";
        // Starts as the system's own error text in both languages and is replaced below for the
        // reasons that have a translation. Any other reason is therefore shown in the system's
        // words.
        std::string why = item.errorText;
        std::string turkishWhy = item.errorText;
        if (item.why == Why::permissionDenied) {
            why = "permission denied";
            turkishWhy = "yetki reddedildi";
        } else if (item.why == Why::unreadable) {
            why = "it could not be read";
            turkishWhy = "okunamadı";
        } else if (item.why == Why::startedMeanwhile) {
            why = "it started as the tree was killed and may be part of it";
            turkishWhy = "ağaç öldürülürken başladı ve ondan olabilir";
        }
        // Both lists are built in step, since `zorvText` is given the two full sentences and picks
        // by `language`.
        english += (english.empty() ? "" : ", ") + who + why + ")";
        turkish += (turkish.empty() ? "" : ", ") + who + turkishWhy + ")";
    }
    return zorvText(" Still running: " + english + ".", " Hâlâ çalışanlar: " + turkish + ".", {}, language);
}

// Names the processes killed without having been seen to stop first; empty when there are none.
std::string unsettledSentence(const std::vector<std::pair<std::int32_t, std::string>>& unsettled,
                              ZorvLanguage language) {
    if (unsettled.empty()) {
        return {};
    }
    // These processes were killed, so they are counted as such as well. The warning is about their
    // children: a process not seen to stop could still have been starting others when the kill
    // came.
    std::string names;
    for (const auto& [pid, name] : unsettled) {
        names += (names.empty() ? "" : ", ") + name + " (PID " + std::to_string(pid) + ")";
    }
    return zorvText(" Not seen to stop before the kill, so what it started last may still run: " + names + ".",
                    " Öldürülmeden önce durduğu görülmedi; son başlattıkları hâlâ çalışıyor olabilir: " + names + ".",
                    {}, language);
}

// After an act that ended the target's tree in one go from what it saw (the administrator kill): what
// started below one of the target's ancestors in its process group since `lastBefore` and still runs,
// where what the tree started goes once its parent has ended, named as still running; or that this could
// not be told. Empty when there is nothing to say.
std::string leftBehindSentence(platform::ProcessControl& control, const ProcessDescriber& describe,
                               std::int64_t lastBefore, const ProcessTreeIndex& tree, std::int32_t target,
                               ZorvLanguage language) {
    // No answer here means that the look itself failed, which is reported as "could not be
    // checked" and must not be confused with an empty list, which yields no sentence.
    const auto started = started_meanwhile::since(control, lastBefore);
    if (!started) {
        return zorvText(
            " Not every process the tree started meanwhile could be checked: some may still run.",
            " Ağacın bu sırada başlattığı süreçlerin hepsi denetlenemedi: bazıları hâlâ çalışıyor olabilir.", {},
            language);
    }
    std::vector<std::int32_t> pids;
    for (const auto& process : started_meanwhile::leftBehind(*started, tree, target)) {
        // What started meanwhile may already have ended by itself, and naming it as still running
        // would be wrong.
        if (control.isAlive(process.pid)) {
            pids.push_back(process.pid);
        }
    }
    if (pids.empty()) {
        return {};
    }
    // `describe` is optional, and a process may also end before it is described. In either case
    // the entry is missing from `named` and the id stands in for the name below.
    const auto named = describe ? describe(pids) : std::vector<ProcessEntry>{};
    std::vector<TreeKillRun::LeftRunning> left;
    for (std::int32_t pid : pids) {
        const auto entry =
            std::find_if(named.begin(), named.end(), [&](const ProcessEntry& item) { return item.pid == pid; });
        left.push_back({pid, entry != named.end() ? entry->name : "PID " + std::to_string(pid),
                        TreeKillRun::LeftRunning::Why::startedMeanwhile, std::string()});
    }
    return leftRunningSentence(left, language);
}
} // namespace

std::optional<KillOperationResult>
ProcessTerminationService::zombieResult(KillAction action, const ProcessEntry& target,
                                        const std::vector<ProcessEntry>& allProcesses) {
    // An empty answer means "not a zombie, go on with the action". A zombie has no running code
    // left to receive a signal, so sending one would report a kill that changes nothing.
    if (!isZombie(target)) {
        return std::nullopt;
    }
    // The parent is looked up because it alone can clear the zombie away, by waiting for it. When
    // the list does not hold it, the message falls back to the bare id, such as "PID 812" instead
    // of "name (PID 812)".
    const auto parent = std::find_if(allProcesses.begin(), allProcesses.end(),
                                     [&](const ProcessEntry& entry) { return entry.pid == target.ppid; });
    const std::string parentPID = "PID " + std::to_string(target.ppid);
    const std::string parentName = parent != allProcesses.end() ? parent->name + " (" + parentPID + ")" : parentPID;
    const auto [verb, turkishVerb] = undoneVerb(action);
    const std::string who = target.name + " (PID " + pidString(target) + ")";
    return failure(action, target,
                   zorvText(who + " is a zombie: it has already exited and cannot be " + verb + ". Its parent " +
                                parentName + " must collect it.",
                            who + " bir zombi süreç: zaten sonlanmış, " + turkishVerb + ". Üst süreci " + parentName +
                                " onu toplamalıdır."));
}

// The methods use `processControl`, `adminPrompt` and `appLauncher` without a null check, so the
// completed platform must supply all three. `describeProcesses` may stay empty as far as
// `leftBehindSentence` is concerned.
ProcessTerminationService::ProcessTerminationService(ProcessActionPlatform platform)
    : platform_(platform.completed()) {}

// An empty answer means that the action may go ahead. The checks run from the absolute to the
// optional: no argument lifts the first two (this program, kernel threads), `protectCritical`
// switches the third on, and `bypassUserGuard` switches the last off. The first that applies
// supplies the message, so a critical process that is also guarded is reported as critical.
std::optional<KillOperationResult> ProcessTerminationService::refusal(KillAction action, const ProcessEntry& target,
                                                                      bool protectCritical,
                                                                      const std::vector<GuardedAppRule>& guardedRules,
                                                                      bool bypassUserGuard) const {
    // Both the snapshot's mark and the live id are compared, so an entry whose mark was not filled
    // in is still recognised as this program.
    if (target.isOwnProcess || target.pid == platform_.processControl->ownProcessID()) {
        return protectionRefusal(action, target,
                                 zorvText("ZorvKill cannot terminate itself. Use Quit instead.",
                                          "ZorvKill kendi kendini öldüremez. Bunun yerine Çıkış'ı kullanın."));
    }
    // A kernel thread takes no signal and no priority from user space: the kernel ignores them, so
    // any claim to have done it would be untrue. A listing's answer holds for the process it read, and
    // the act reaches only that process: its start time is checked when the signal or priority is sent.
    if (target.pid > 0 &&
        (target.kernelThread ? *target.kernelThread : platform_.processControl->isKernelThread(target.pid))) {
        const auto [verb, turkishVerb] = notDoneVerb(action);
        const auto who = whoIs(target);
        return protectionRefusal(
            action, target,
            zorvText(who +
                         " is a kernel thread; the kernel ignores signals and priority changes sent to it, so it "
                         "was not " +
                         verb + ".",
                     who +
                         " bir çekirdek iş parçacığıdır; çekirdek ona gönderilen sinyalleri ve öncelik "
                         "değişikliklerini yok sayar, bu yüzden " +
                         turkishVerb + "."));
    }
    if (protectCritical && target.isCriticalSystemProcess) {
        return protectionRefusal(action, target,
                                 zorvText(target.name + " is a critical system process and is protected.",
                                          target.name + " kritik bir sistem sürecidir ve koruma altındadır."));
    }
    // Resuming is exempt, so a guarded process that has been paused can still be continued without
    // taking it off the list first.
    if (!bypassUserGuard && action != KillAction::resume) {
        const bool guarded = std::any_of(guardedRules.begin(), guardedRules.end(),
                                         [&](const GuardedAppRule& rule) { return rule.matches(target); });
        if (guarded) {
            const auto refusedVerb = guardedActionVerb(action);
            return protectionRefusal(
                action, target,
                zorvText(
                    target.name + " is in your Guard List. Remove it from Guard List to " + refusedVerb.first + ".",
                    target.name + " Koruma Listesinde. " + refusedVerb.second + " için koruma listesinden çıkarın."));
        }
    }
    return std::nullopt;
}

std::optional<KillOperationResult> ProcessTerminationService::ownOrCriticalRefusal(KillAction action,
                                                                                   const ProcessEntry& target,
                                                                                   bool protectCritical) const {
    // With no rules and the guard bypassed, the user's Guard List is not consulted for the target.
    // A caller that wants it honoured has to ask `refusal` with the rules before it calls one of
    // the acts.
    return refusal(action, target, protectCritical, {}, true);
}

KillOperationResult ProcessTerminationService::forceKill(const ProcessEntry& target, bool protectCritical) const {
    if (auto refused = ownOrCriticalRefusal(KillAction::forceKill, target, protectCritical)) {
        return *refused;
    }
    // Forcing an application to quit is SIGKILL on this system, so the signal is all there is to send.
    return sendSimpleSignal(ProcessSignal::kill, KillAction::forceKill, target);
}

KillOperationResult ProcessTerminationService::suspend(const ProcessEntry& target, bool protectCritical) const {
    if (auto refused = ownOrCriticalRefusal(KillAction::suspend, target, protectCritical)) {
        return *refused;
    }
    return sendSimpleSignal(ProcessSignal::stop, KillAction::suspend, target);
}

KillOperationResult ProcessTerminationService::resume(const ProcessEntry& target, bool protectCritical) const {
    if (auto refused = ownOrCriticalRefusal(KillAction::resume, target, protectCritical)) {
        return *refused;
    }
    return sendSimpleSignal(ProcessSignal::continueRunning, KillAction::resume, target);
}

// Without `followUp` the kill is complete when this returns. With one, the result may be
// provisional: the caller passes the same object for every tree of the batch and then calls
// `finishTreeKills`. `guardedRules` are used for sparing within the tree and do not refuse the
// target here.
KillOperationResult ProcessTerminationService::killTree(const ProcessEntry& target,
                                                        const std::vector<ProcessEntry>& allProcesses,
                                                        bool protectCritical, TreeKillFollowUp* followUp,
                                                        const std::vector<GuardedAppRule>& guardedRules) const {
    if (auto refused = ownOrCriticalRefusal(KillAction::killTree, target, protectCritical)) {
        return *refused;
    }
    return killTreeOfUnrefused(target, allProcesses, protectCritical, followUp, guardedRules);
}

// The entry point for a caller that has already asked for a refusal: none is asked for here, so
// calling it unasked would skip the protection of this program and of critical processes.
KillOperationResult ProcessTerminationService::killTreeOfUnrefused(
    const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses, bool protectCritical,
    TreeKillFollowUp* followUp, const std::vector<GuardedAppRule>& guardedRules) const {
    // Comes before any tree state is set up, so a zombie target leaves `followUp` untouched and
    // nothing below it is signalled.
    if (auto zombie = zombieResult(KillAction::killTree, target, allProcesses)) {
        return *zombie;
    }
    return forceKillTree(target, allProcesses, protectCritical, followUp, guardedRules);
}

// Returns results for the trees that had more done to them, not one for each tree of the batch. A
// caller matches them to its earlier results by `rootPID` and keeps the earlier result where none
// comes back. For example, five trees of which one was pending and one had left a process behind
// give two results.
std::vector<KillOperationResult> ProcessTerminationService::finishTreeKills(TreeKillFollowUp& followUp) const {
    std::vector<KillOperationResult> results;
    if (followUp.pending.empty() && followUp.killedAtOnce.empty()) {
        return results;
    }
    // A pause only when some tree met a failure that may pass (descriptors or memory short): the others
    // were only stopped, and are read and killed at once.
    if (std::any_of(followUp.pending.begin(), followUp.pending.end(),
                    [](const std::shared_ptr<TreeKillRun>& run) { return run->needsPause(); })) {
        std::this_thread::sleep_for(secondPassDelay);
    }
    // Read once for the whole batch, and after the pause, so that processes started during the
    // pause fall within the range looked at.
    auto started = startedSinceLook(followUp);
    // The language chosen with the batch's first tree is used again, so a change of the setting
    // midway does not mix languages within one batch.
    const ZorvLanguage language = followUp.language.value_or(ZorvLanguage::current());
    for (auto& run : followUp.pending) {
        if (run->needsSecondPass()) {
            run->secondPass();
            results.push_back(treeKillResult(*run, language));
        }
        run.reset(); // done with: a batch of thousands of trees does not hold every run to the end
    }
    // Both lists end up empty, so a second call with the same follow-up returns at once and
    // reports nothing twice. The cached index, sparing and stop watch stay in place.
    followUp.pending.clear();
    for (const auto& killed : followUp.killedAtOnce) {
        if (started.empty()) {
            break;
        }
        // The full run of a target killed at once was not kept, so a new one is built from its
        // small record and the shared index, just to deal with what the target may have left
        // behind.
        TreeKillRun run(platform_.processControl, killed, followUp.tree, platform_.describeProcesses, followUp.stops);
        // A result goes out when something was found to belong to this target; otherwise the
        // result given after its first pass stands.
        if (run.endStarted(started)) {
            results.push_back(treeKillResult(run, language));
        }
    }
    followUp.killedAtOnce.clear();
    return results;
}

// An empty list covers three cases: there was nothing to look for, nothing started, or the system
// could not say. Callers then do no more for the targets killed at once.
std::vector<platform::StartedProcess>
ProcessTerminationService::startedSinceLook(const TreeKillFollowUp& followUp) const {
    // Without the id read before the look there is no lower bound to search from, and without a
    // target killed at once nobody would use the answer.
    if (!followUp.lastIssuedBeforeLook || followUp.killedAtOnce.empty()) {
        return {};
    }
    // Where no id was given out since the look, nothing started that a target killed at once could
    // have left behind: the usual case costs one read.
    auto& control = *platform_.processControl;
    const auto now = control.lastIssuedProcessID();
    // Two optionals are compared. If the look began at 5000 and the latest id is still 5000,
    // nothing started; at 5012 the ids between the two are asked for. An unreadable `now` differs
    // from the stored value as well, and is sorted out by the check below.
    if (now == followUp.lastIssuedBeforeLook) {
        return {};
    }
    std::optional<std::vector<platform::StartedProcess>> started;
    if (now) {
        started = control.processesIssuedBetween(*followUp.lastIssuedBeforeLook, *now);
    }
    // An unreadable latest id or a failed query is treated as nothing started, which leaves the
    // first-pass results as they are.
    return started.value_or(std::vector<platform::StartedProcess>{});
}

// Turns the outcome of one signal into a result. Success means that the system accepted the
// signal, not that the process has already reacted to it. Of the failures, `EPERM` points to the
// administrator kill, `ESRCH` says the process had ended, and the rest are passed on with the
// system's error text.
KillOperationResult ProcessTerminationService::sendSimpleSignal(ProcessSignal signal, KillAction action,
                                                                const ProcessEntry& target) const {
    // The start time goes along with the id, because an id read for the snapshot may since have
    // been given to another process.
    const auto outcome =
        process_actions::signalProcess(*platform_.processControl, target.pid, target.startTime, signal);
    if (outcome.succeeded()) {
        auto result = makeResult(action, target);
        result.succeeded = true;
        result.affectedPIDs = {target.pid};
        const std::string name = target.name;
        const std::string pid = pidString(target);
        switch (action) {
        case KillAction::gracefulQuit:
            result.message = zorvText("Sent graceful quit (SIGTERM) to " + name + " (PID " + pid + ").",
                                      name + " (PID " + pid + ") için nazik kapatma (SIGTERM) gönderildi.");
            break;
        case KillAction::suspend:
            result.message =
                zorvText("Suspended " + name + " (PID " + pid + ").", name + " (PID " + pid + ") duraklatıldı.");
            break;
        case KillAction::resume:
            result.message =
                zorvText("Resumed " + name + " (PID " + pid + ").", name + " (PID " + pid + ") devam ettirildi.");
            break;
        // `forceKill` arrives here. A new action routed through this method needs its own case, or
        // it would be reported as a SIGKILL.
        default:
            result.message = zorvText("Force killed " + name + " (PID " + pid + ") with SIGKILL.",
                                      name + " (PID " + pid + ") zorla öldürüldü (SIGKILL).");
            break;
        }
        return result;
    }
    if (outcome.errorNumber == EPERM) {
        return adminRequiredResult(action, target);
    }
    if (outcome.errorNumber == ESRCH) {
        return exitedResult(action, target);
    }
    return refusedSignalResult(action, target, outcome.errorText);
}

// Asks in two ways, through the windows and by SIGTERM, and does not wait for the process to end.
// A successful result therefore says that the request was delivered, and the process may still be
// running.
KillOperationResult ProcessTerminationService::gracefulQuit(const ProcessEntry& target, bool protectCritical) const {
    if (auto refused = ownOrCriticalRefusal(KillAction::gracefulQuit, target, protectCritical)) {
        return *refused;
    }
    // Ask the windows to close first, as their close buttons would, so the app can save its work; a
    // process whose id now names someone else is not asked.
    if (target.pid >= 2 && process_actions::isSameProcess(*platform_.processControl, target.pid, target.startTime)) {
        platform_.appLauncher->requestClose(target.pid);
    }
    // The result rests on the signal alone; what became of the close request is not looked at.
    // This also covers processes that have no window to close.
    auto result = sendSimpleSignal(ProcessSignal::terminate, KillAction::gracefulQuit, target);
    if (result.succeeded && target.isStopped()) {
        // A stopped process only sees the request once it runs again: continue it, so the quit
        // happens now rather than whenever someone resumes it.
        const std::string name = target.name;
        const std::string pid = pidString(target);
        // SIGTERM has to be sent before this: it stays pending while the process is stopped, so
        // the process meets it as soon as it continues. The other way round, it would first run on
        // without a request to quit.
        const auto continued = process_actions::signalProcess(*platform_.processControl, target.pid, target.startTime,
                                                              ProcessSignal::continueRunning);
        // A failed continue changes the message but not `succeeded`, since the SIGTERM was
        // accepted and takes effect whenever the process is resumed.
        result.message =
            continued.succeeded()
                ? zorvText("Sent graceful quit (SIGTERM) to the paused " + name + " (PID " + pid +
                               ") and continued it (SIGCONT) so it can quit.",
                           "Duraklatılmış " + name + " (PID " + pid +
                               ") için nazik kapatma (SIGTERM) gönderildi ve kapanabilmesi için devam ettirildi "
                               "(SIGCONT).")
                : zorvText("Sent graceful quit (SIGTERM) to " + name + " (PID " + pid +
                               "), but it is paused and could not be continued: it quits only once it is resumed.",
                           name + " (PID " + pid +
                               ") için nazik kapatma (SIGTERM) gönderildi, ancak duraklatılmış ve devam "
                               "ettirilemedi: ancak devam ettirildiğinde kapanır.");
    }
    return result;
}

// Runs one tree's first pass and sorts it into one of three outcomes: target killed at once,
// nothing more to do, or second pass needed. What is costly or must stay the same across a batch
// is kept in the follow-up: the first tree fills it in and later trees reuse it.
KillOperationResult ProcessTerminationService::forceKillTree(const ProcessEntry& target,
                                                             const std::vector<ProcessEntry>& allProcesses,
                                                             bool protectCriticalProcesses, TreeKillFollowUp* followUp,
                                                             const std::vector<GuardedAppRule>& guardedRules) const {
    // A single kill gets a follow-up of its own, so it takes the same path as a batch; it is then
    // finished here before returning.
    TreeKillFollowUp ownFollowUp;
    auto& shared = followUp != nullptr ? *followUp : ownFollowUp;
    // A separate flag is needed because the read may fail and leave the id empty. Testing the id
    // itself would repeat the read at a later tree, after earlier ones were already killed, and so
    // miss what had started in between.
    if (!shared.lastIssuedRead) {
        shared.lastIssuedBeforeLook = platform_.processControl->lastIssuedProcessID();
        shared.lastIssuedRead = true;
    }
    // The index is built once per process list, not once per tree; with thousands of targets from
    // one list, rebuilding it would repeat the same work each time.
    if (!shared.tree || !shared.tree->isFor(allProcesses)) {
        shared.tree = std::make_shared<const ProcessTreeIndex>(allProcesses);
    }
    if (!shared.language) {
        shared.language = ZorvLanguage::current();
    }
    if (!shared.stops) {
        shared.stops = std::make_shared<SharedStopWatch>(platform_.processControl);
    }
    const ZorvLanguage language = *shared.language;
    const auto ownPID = platform_.processControl->ownProcessID();
    // The sparing rules are reused as long as the protection setting, the guard rules and this
    // program's id are the same; a tree passed with other rules gets new ones.
    if (!shared.sparing || !shared.sparing->holds(protectCriticalProcesses, guardedRules, ownPID)) {
        shared.sparing = std::make_shared<const TreeSparing>(protectCriticalProcesses, guardedRules, ownPID);
    }
    // The last argument tells the run whether the id from before the look is known. Without it,
    // `startedSinceLook` cannot find afterwards what a target killed at once had started.
    auto run = std::make_shared<TreeKillRun>(platform_.processControl, target, shared.tree, shared.sparing,
                                             platform_.describeProcesses, shared.stops,
                                             shared.lastIssuedBeforeLook.has_value());
    // In a batch every tree is stopped first and the rest done by the batch's second pass, so no
    // tree's wait for its stop holds up the stopping of the next.
    run->firstPass(followUp == nullptr);
    if (run->killedAtOnce()) {
        // Only its id, start time and name wait for the batch's look at what started meanwhile.
        shared.killedAtOnce.push_back(run->killedAtOnceRecord());
        if (followUp == nullptr) {
            // The private follow-up holds just this one target, so at most one result comes back.
            // None means that nothing was left behind, and the first-pass result is final.
            auto finals = finishTreeKills(ownFollowUp);
            return finals.empty() ? treeKillResult(*run, language) : std::move(finals.front());
        }
        return treeKillResult(*run, language);
    }
    if (!run->needsSecondPass()) {
        return treeKillResult(*run, language);
    }
    // The run stays alive in the batch and is finished by `finishTreeKills`. The result returned
    // below describes the state after the first pass, so it may still change.
    shared.pending.push_back(run);
    if (followUp == nullptr) {
        auto finals = finishTreeKills(ownFollowUp);
        return finals.empty() ? treeKillResult(*run, language) : std::move(finals.front());
    }
    return treeKillResult(*run, language);
}

// Judges the run by what was achieved: one killed process is enough for success, and what is left
// is reported beside it. The failure branches are reached when nothing was killed, and go from the
// most useful reason to the most general.
KillOperationResult ProcessTerminationService::treeKillResult(const TreeKillRun& run, ZorvLanguage language) {
    const auto& tally = run.tally();
    // The results name the target by its id and name alone.
    ProcessEntry target;
    target.pid = run.targetPID();
    target.name = run.targetName();
    if (!tally.killed.empty()) {
        auto result = makeResult(KillAction::killTree, target);
        result.succeeded = true;
        // Success and the need for administrator rights can go together. With three processes
        // killed and one left for lack of permission, the result succeeds, carries this flag, is
        // marked incomplete and names the remaining process in its message.
        result.requiresAdminPrivilege = tally.permissionDenied;
        const std::string count = std::to_string(tally.killed.size());
        const std::string processes = processesWord(tally.killed.size());
        if (tally.spared.empty() && tally.left.empty() && tally.unsettled.empty()) {
            result.message = zorvText("Killed " + target.name + " process tree (" + count + " " + processes + ").",
                                      target.name + " süreç ağacı öldürüldü (" + count + " süreç).", {}, language);
        } else {
            // Part of the tree is left: the message says what was killed and names what was not.
            result.message = zorvText("Killed " + count + " " + processes + " of the " + target.name + " process tree.",
                                      target.name + " süreç ağacından " + count + " süreç öldürüldü.", {}, language) +
                             TreeSparing::sparedSentence(tally.spared, language) +
                             leftRunningSentence(tally.left, language) + unsettledSentence(tally.unsettled, language);
        }
        result.affectedPIDs = tally.killed;
        // Processes spared on purpose, or merely not seen to stop, do not make the kill
        // incomplete; they are mentioned in the message alone.
        result.incomplete = !tally.left.empty();
        return result;
    }
    if (tally.permissionDenied) {
        return adminRequiredResult(KillAction::killTree, target, language);
    }
    if (tally.rootOutcome.errorNumber == ESRCH) {
        return exitedResult(KillAction::killTree, target, language);
    }
    // An id below 2 gets the general message at the end instead of an error text, and so does a
    // root whose signal succeeded although no process was counted as killed.
    if (!tally.rootOutcome.succeeded() && target.pid >= 2) {
        return refusedSignalResult(KillAction::killTree, target, tally.rootOutcome.errorText, language);
    }
    return failure(KillAction::killTree, target,
                   zorvText("Could not terminate " + target.name + " process tree.",
                            target.name + " süreç ağacı sonlandırılamadı.", {}, language));
}

// The steps must stay in this order: kill, wait for the exit, run `whileStopped`, launch. An empty
// `launchError` means a successful launch only if `treeKill.succeeded` is set, because a failed
// kill returns early with the error empty as well.
TreeRelaunchOutcome ProcessTerminationService::killTreeAndRelaunch(const ProcessEntry& target,
                                                                   const std::vector<ProcessEntry>& allProcesses,
                                                                   bool protectCritical,
                                                                   const std::vector<GuardedAppRule>& guardedRules,
                                                                   const std::function<void()>& whileStopped) const {
    // No follow-up is passed, so the tree's second pass is over before the wait begins.
    TreeRelaunchOutcome outcome{killTree(target, allProcesses, protectCritical, nullptr, guardedRules), std::nullopt};
    if (!outcome.treeKill.succeeded) {
        return outcome;
    }
    // An accepted SIGKILL does not mean that the process is gone yet. Launching too early could
    // meet the old instance, and `whileStopped` counts on the application not running. The target
    // alone is waited for, not its descendants.
    process_actions::waitForExit(*platform_.processControl, target.pid);
    if (whileStopped) {
        whileStopped();
    }
    // An entry without a bundle path passes an empty string here. `killAndRelaunch` rules that out
    // beforehand; other callers have to do so themselves.
    outcome.launchError =
        process_actions::openApplicationAndWait(*platform_.appLauncher, target.bundlePath.value_or(std::string()));
    return outcome;
}

KillOperationResult ProcessTerminationService::killAndRelaunch(const ProcessEntry& target,
                                                               const std::vector<ProcessEntry>& allProcesses,
                                                               bool protectCritical,
                                                               const std::vector<GuardedAppRule>& guardedRules) const {
    // Asked here although `killTree` asks again: a refusal returned at this point keeps
    // `blockedByProtection` and this action's name, which are not taken over from the tree kill's
    // result below.
    if (auto refused = ownOrCriticalRefusal(KillAction::killAndRelaunch, target, protectCritical)) {
        return *refused;
    }
    // Checked before anything is killed; otherwise the application would be ended with nothing to
    // start it from again.
    if (!target.bundlePath || target.bundlePath->empty()) {
        return failure(KillAction::killAndRelaunch, target,
                       zorvText(target.name + " has no desktop entry to relaunch it from.",
                                target.name + " yeniden başlatılabilecek bir masaüstü girdisine sahip değil."));
    }
    auto relaunch = killTreeAndRelaunch(target, allProcesses, protectCritical, guardedRules, {});
    auto result = makeResult(KillAction::killAndRelaunch, target);
    // Taken over before the outcome is judged, so the killed ids are reported even when the
    // relaunch fails.
    result.affectedPIDs = std::move(relaunch.treeKill.affectedPIDs);
    if (!relaunch.treeKill.succeeded) {
        result.requiresAdminPrivilege = relaunch.treeKill.requiresAdminPrivilege;
        result.message = std::move(relaunch.treeKill.message);
        return result;
    }
    // The application is down and did not come back, so this is not a success, although the kill
    // worked and `affectedPIDs` lists what was ended.
    if (relaunch.launchError) {
        result.message = zorvText("Killed " + target.name + ", but relaunch failed: " + *relaunch.launchError,
                                  target.name + " öldürüldü ancak yeniden başlatılamadı: " + *relaunch.launchError);
    } else {
        result.succeeded = true;
        result.message = zorvText("Force killed and relaunched " + target.name + ".",
                                  target.name + " zorla kapatıldı ve yeniden başlatıldı.");
    }
    return result;
}

// Ends the chosen tree by one command behind one authorization prompt. Since time passes while the
// prompt is open, the method checks three times: it filters the processes before asking, sends
// start times along for the command to compare, and looks afterwards for what the tree started
// meanwhile.
KillOperationResult ProcessTerminationService::adminForceKill(const ProcessEntry& target,
                                                              const std::vector<ProcessEntry>& allProcesses,
                                                              bool protectCriticalProcesses,
                                                              const std::vector<GuardedAppRule>& guardedRules) const {
    if (auto refused = ownOrCriticalRefusal(KillAction::adminForceKill, target, protectCriticalProcesses)) {
        return *refused;
    }
    auto& control = *platform_.processControl;
    // Read before the tree is looked at: a process it starts while the dialog is open is not on the command.
    const auto lastBefore = control.lastIssuedProcessID();
    const ProcessTreeIndex tree(allProcesses);

    const TreeSparing sparing(protectCriticalProcesses, guardedRules, control.ownProcessID());
    // Splits what lies below the target into processes to kill and processes to spare. The spared
    // ones stay off the command and are named in the success message.
    auto plan = sparing.plan(tree, target.pid);
    std::vector<std::int32_t> order = std::move(plan.reachable);
    order.push_back(target.pid);

    // Only processes that still run and are still the ones chosen go on the command line, so the
    // command neither fails over one that has just exited nor reaches one that took a freed id.
    std::vector<std::int32_t> live;
    for (std::int32_t pid : order) {
        if (control.isAlive(pid) && process_actions::isSameProcess(control, pid, startTimeOf(pid, target, tree))) {
            live.push_back(pid);
        }
    }

    auto result = makeResult(KillAction::adminForceKill, target);
    // The command gets its ids in ascending order, while `live` keeps the order of the walk, which
    // is used later to fill `affectedPIDs`.
    const auto named = adminKillTargets(live, control.ownProcessID());
    // Each id goes with the start time it has now (checked above to be the chosen process's): the
    // root side reads it again after the dialog and leaves alone an id that was handed out anew.
    std::vector<platform::ProcessIdentity> identities;
    for (std::int32_t pid : named.value_or(std::vector<std::int32_t>{})) {
        // A process that ended since the check above has no start time to read and is dropped
        // here.
        if (const auto started = control.startTime(pid)) {
            identities.push_back({pid, *started});
        }
    }
    // Comes before the prompt, so the user is not asked to authorize a command with nothing to do.
    if (identities.empty()) {
        result.message = zorvText("No valid PIDs to terminate.", "Sonlandırılacak geçerli PID bulunamadı.");
        return result;
    }
    const auto outcome = platform_.adminPrompt->run(platform::checkedKillCommand(identities, ProcessSignal::kill));
    // A message at this point ends the act before the exit code is read. The technical detail is
    // kept in `systemDetail`, apart from the text shown to the user.
    if (auto unasked = adminPromptOutcomeMessage(outcome)) {
        result.message = std::move(*unasked);
        result.systemDetail = adminPromptLogDetail(outcome);
        return result;
    }
    const std::string errorText = text::trimmed(outcome.standardError);
    // This exit code is a partial success: the command did its work but skipped ids that no longer
    // belonged to the chosen processes, and its error output names them.
    const bool leftSomeAlone = outcome.exitCode == platform::checkedKillLeftSomeAlone;
    if (outcome.exitCode == 0 || leftSomeAlone) {
        // The ids the command named and did not report as left alone, in the order the tree was walked.
        const auto leftAlone = [&](std::int32_t pid) {
            // The space after the number matters: with "PID 123 " in the output, a search for "PID
            // 12 " finds nothing, whereas "PID 12" would match by mistake.
            return leftSomeAlone && errorText.find("PID " + std::to_string(pid) + " ") != std::string::npos;
        };
        for (std::int32_t pid : live) {
            const bool namedNow = std::any_of(identities.begin(), identities.end(),
                                              [pid](const platform::ProcessIdentity& item) { return item.pid == pid; });
            // An id counts as affected if it was really on the command and was not reported as
            // skipped. The search through the ids already added keeps a repeated id from being
            // counted twice.
            if (namedNow && !leftAlone(pid) &&
                std::find(result.affectedPIDs.begin(), result.affectedPIDs.end(), pid) == result.affectedPIDs.end()) {
                result.affectedPIDs.push_back(pid);
            }
        }
        if (leftAlone(target.pid)) {
            // The chosen process itself was not the one any more: no success, though its former
            // children that were still the chosen ones did end.
            const std::string pid = pidString(target);
            result.message = zorvText(target.name + " (PID " + pid +
                                          ") is no longer the process that was chosen; it was left alone.",
                                      target.name + " (PID " + pid + ") artık seçilen süreç değil; dokunulmadı.");
            return result;
        }
        result.succeeded = true;
        const std::size_t count = result.affectedPIDs.size();
        result.message =
            zorvText("Killed " + target.name + " with administrator privileges (" + std::to_string(count) + " " +
                         processesWord(count) + ").",
                     target.name + " yönetici yetkisiyle öldürüldü (" + std::to_string(count) + " süreç).") +
            TreeSparing::sparedSentence(plan.spared, ZorvLanguage::current());
        // Without the id read at the start there is no range to search, so nothing is said about
        // processes started meanwhile.
        if (lastBefore) {
            const auto left = leftBehindSentence(control, platform_.describeProcesses, *lastBefore, tree, target.pid,
                                                 ZorvLanguage::current());
            result.message += left;
            // The sentence is also non-empty when the look could not be made, so an unknown
            // remainder marks the kill as incomplete too.
            result.incomplete = !left.empty();
        }
        return result;
    }
    // Either mark in the error text is taken as the user calling off the authorization, with the
    // word matched in any letter case. This gets its own message and no `systemDetail`, unlike a
    // real failure.
    if (errorText.find("-128") != std::string::npos || text::containsIgnoringCase(errorText, "cancel")) {
        result.message = adminAuthorizationCancelledMessage();
    } else {
        // The tool's own words are English whatever the interface says: they go to the log.
        result.message = zorvText("Admin kill failed.", "Yönetici yetkisiyle öldürme başarısız.");
        result.systemDetail = errorText;
    }
    return result;
}

// Used when the system answered "not permitted". The flag, not the wording, tells a caller that
// the same target can be tried again through `adminForceKill`.
KillOperationResult ProcessTerminationService::adminRequiredResult(KillAction action, const ProcessEntry& target,
                                                                   ZorvLanguage language) {
    auto result = makeResult(action, target);
    result.requiresAdminPrivilege = true;
    const std::string pid = pidString(target);
    result.message =
        zorvText("Permission denied for " + target.name + " (PID " + pid + "). Right-click → Kill as Admin.",
                 target.name + " (PID " + pid +
                     ") için yetki reddedildi. Sağ tık → Yönetici Yetkisiyle Öldür seçeneğini kullanın.",
                 {}, language);
    return result;
}

// Uses a process control made for this one call instead of `platform_`, so a control passed to the
// constructor has no influence on the answer. It looks at the id alone: without a start time, a
// reused id counts as alive.
bool ProcessTerminationService::isProcessAlive(std::int32_t pid) {
    return platform::makeProcessControl()->isAlive(pid);
}

} // namespace zorv
