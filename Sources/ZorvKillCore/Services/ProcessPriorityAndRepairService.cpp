/*
 * Changes the CPU priority of a process or its tree, as the user or through the administrator
 * dialog, and repairs an app by killing it, moving its saved window state to the trash and
 * relaunching it. Both priority paths put the target first and its descendants after it, then turn
 * what happened into one result with a message in two languages. The user path works through
 * `TreePriorityRun`; the administrator path sends one command for the whole list and afterwards
 * looks for processes that started meanwhile. The repair leaves the kill and the launch to the
 * relauncher and adds only the clearing step.
 */
#include "ZorvKillCore/Services/ProcessPriorityAndRepairService.hpp"

#include "ZorvKillCore/Services/AdminPromptTexts.hpp"
#include "ZorvKillCore/Services/ProcessSnapshotService.hpp"
#include "ZorvKillCore/Services/StartedMeanwhile.hpp"
#include "ZorvKillCore/Services/TreePriorityRun.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <algorithm>
#include <cerrno>
#include <map>

namespace zorv {

namespace {

// The failure paths below return without touching the success flag, so they rely on a new result
// counting as failed.
KillOperationResult makeResult(KillAction action, const ProcessEntry& target) {
    KillOperationResult result;
    result.action = action;
    result.targetName = target.name;
    result.rootPID = target.pid;
    return result;
}

// Compares ASCII ranges directly, so the locale has no say. Slashes, spaces and non-ASCII bytes
// fail, which keeps an identifier to a single path component.
bool isAllowedIdentifierCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// " Left at its priority: A (PID 5, it started as …), …"; empty when nothing was left so.
std::string startedMeanwhileSentence(const std::vector<std::pair<std::int32_t, std::string>>& left) {
    if (left.empty()) {
        return {};
    }
    std::string english;
    std::string turkish;
    for (const auto& [pid, name] : left) {
        const std::string who = name + " (PID " + std::to_string(pid) + ", ";
        english += (english.empty() ? "" : ", ") + who +
                   "it started as the tree's priority was changed and may be part of it)";
        turkish += (turkish.empty() ? "" : ", ") + who + "ağacın önceliği değiştirilirken başladı ve ondan olabilir)";
    }
    // The leading space lets the sentence be appended straight to a finished message; an empty
    // list adds nothing at all.
    return zorvText(" Left at its priority: " + english + ".", " Önceliği değişmeden kalanlar: " + turkish + ".");
}

// Said when what appeared below the tree as the act went on could not all be read.
std::string uncheckedSentence(bool unchecked) {
    if (!unchecked) {
        return {};
    }
    return zorvText(
        " Not every process the tree started meanwhile could be checked: some may keep their priority.",
        " Ağacın bu sırada başlattığı süreçlerin hepsi denetlenemedi: bazıları önceliğini koruyor olabilir.");
}

// After an act that gave a tree the value in one go from what it saw (through the administrator): what
// started since `lastBefore` below one of `members`, or below one of the target's ancestors in its process
// group, and lacks the value, by id and name; none when that cannot be told.
std::optional<std::vector<std::pair<std::int32_t, std::string>>>
startedWithoutValue(platform::ProcessControl& control, std::int64_t lastBefore, const ProcessTreeIndex& tree,
                    std::int32_t target, const std::vector<std::int32_t>& members, int value,
                    const ProcessDescriber& describe) {
    const auto started = started_meanwhile::since(control, lastBefore);
    if (!started) {
        return std::nullopt;
    }
    // Grows as the search goes on: first the processes that got the value, then whatever started
    // below them.
    std::vector<std::int32_t> below(members.begin(), members.end());
    std::vector<std::int32_t> pids;
    // A process whose priority cannot be read, for one because it has exited, counts as having the
    // value and is not reported.
    const auto lacksValue = [&](std::int32_t pid) { return control.niceValue(pid).value_or(value) != value; };
    // A process's parent may itself have started meanwhile.
    for (bool grew = true; grew;) {
        // Passes repeat until one adds nothing, because a child may be listed before its parent.
        // With member 100 and the list 205 (parent 203), 203 (parent 100), the first pass adds
        // 203, the second 205, and the third ends the loop.
        grew = false;
        for (const auto& process : *started) {
            if (std::find(below.begin(), below.end(), process.ppid) != below.end() &&
                std::find(below.begin(), below.end(), process.pid) == below.end()) {
                // Added even when it already has the value: its own children may lack it and must
                // still be found.
                below.push_back(process.pid);
                grew = true;
                if (lacksValue(process.pid)) {
                    pids.push_back(process.pid);
                }
            }
        }
    }
    // Those already in `below` were judged in the loop above, so they are skipped here and no id
    // is named twice.
    for (const auto& process : started_meanwhile::leftBehind(*started, tree, target)) {
        if (std::find(below.begin(), below.end(), process.pid) == below.end() && lacksValue(process.pid)) {
            pids.push_back(process.pid);
        }
    }
    std::vector<std::pair<std::int32_t, std::string>> left;
    // An empty list says "nothing was left", which the caller tells apart from no value, "could
    // not be told".
    if (pids.empty()) {
        return left;
    }
    const auto named = describe ? describe(pids) : std::vector<ProcessEntry>{};
    for (std::int32_t pid : pids) {
        const auto entry =
            std::find_if(named.begin(), named.end(), [&](const ProcessEntry& item) { return item.pid == pid; });
        // A process the describer does not return is named by its id, as "PID 203".
        left.emplace_back(pid, entry != named.end() ? entry->name : "PID " + std::to_string(pid));
    }
    return left;
}

} // namespace

// The methods below use the process control and the trash without a null test, so both must be set
// once `completed()` returns. The administrator prompt and the describer may be empty and are
// tested where they are used.
ProcessPriorityAndRepairService::ProcessPriorityAndRepairService(ProcessActionPlatform platform)
    : platform_(platform.completed()) {}

// Lists the processes to change, lets `TreePriorityRun` work through them, and words its tally as
// one result. Without `includeChildren` the list is the target alone, and `sparing` is only handed
// on to the run.
KillOperationResult ProcessPriorityAndRepairService::setPriority(std::int32_t niceValue, const ProcessEntry& target,
                                                                 const std::vector<ProcessEntry>& allProcesses,
                                                                 bool includeChildren,
                                                                 const TreeSparing* sparing) const {
    // The system tops out at its own highest value, so a request above it is told as what was set.
    const int clamped = std::clamp(niceValue, platform::lowestNiceValue, platform::highestNiceValue);

    const ProcessTreeIndex tree(allProcesses);
    std::vector<std::int32_t> order{target.pid};
    std::vector<SparedDescendant> spared;
    if (includeChildren && sparing != nullptr) {
        auto plan = sparing->plan(tree, target.pid);
        order.insert(order.end(), plan.reachable.begin(), plan.reachable.end());
        spared = std::move(plan.spared);
    } else if (includeChildren) {
        const auto descendants = tree.descendantsLeafFirst(target.pid);
        order.insert(order.end(), descendants.begin(), descendants.end());
    }
    // The sign of the request, not a separate flag, decides between throttling and restoring: 10
    // throttles, while 0 and negative values restore. The result's action and its wording follow
    // from it.
    const bool throttle = niceValue > 0;
    TreePriorityRun run(*platform_.processControl, clamped, throttle, target, tree, sparing,
                        platform_.describeProcesses);
    auto tally = run.run(order, includeChildren);
    auto changed = std::move(tally.changed);
    const auto& kept = tally.kept;
    const bool permissionDenied = tally.permissionDenied;
    // Spared processes come from two places, the plan made beforehand and the run itself; joined,
    // they are named in one sentence.
    spared.insert(spared.end(), tally.spared.begin(), tally.spared.end());

    auto result = makeResult(throttle ? KillAction::throttleLowPriority : KillAction::restoreNormalPriority, target);
    const std::string& name = target.name;
    const std::string value = std::to_string(clamped);
    // The order of the cases matters. One changed process is enough for success; "already there"
    // is told only when nothing was refused; a refusal comes next, and the plain failure is what
    // remains.
    if (!changed.empty()) {
        result.succeeded = true;
        // Counted here because the list is moved into the result below.
        const std::string count = std::to_string(changed.size());
        result.message =
            throttle ? zorvText("Throttled " + name + " to low CPU priority (nice +" + value + ", " + count + " proc).",
                                name + " düşük CPU önceliğine alındı (nice +" + value + ", " + count + " süreç).")
                     : zorvText("Restored " + name + " to normal CPU priority (nice " + value + ").",
                                name + " normal CPU önceliğine döndürüldü (nice " + value + ").");
        result.affectedPIDs = std::move(changed);
    } else if (!kept.empty() && !permissionDenied) {
        // Nothing had to change, which counts as success with no affected process.
        result.succeeded = true;
        result.message =
            zorvText(name + " already runs at nice +" + value + " or above; its priority is left as it is.",
                     name + " zaten nice +" + value + " veya üzerinde çalışıyor; önceliği olduğu gibi bırakıldı.");
    } else if (permissionDenied) {
        // Marks a refusal that `setPriorityAsAdministrator` can take up, as opposed to a plain
        // failure.
        result.requiresAdminPrivilege = true;
        result.message =
            throttle
                ? zorvText(
                      "Permission denied changing priority for " + name + " (elevated priority requires root).",
                      name +
                          " önceliğini değiştirmek için yetki reddedildi (öncelik yükseltme root yetkisi gerektirir).")
                : zorvText("Raising " + name + " (PID " + std::to_string(target.pid) +
                               ") back to normal CPU priority needs the administrator: Linux lets a user lower a "
                               "priority but not raise it again.",
                           name + " (PID " + std::to_string(target.pid) +
                               ") önceliğini normale yükseltmek yönetici yetkisi gerektirir: Linux kullanıcının "
                               "önceliği düşürmesine izin verir, yeniden yükseltmesine izin vermez.");
    } else {
        result.message = zorvText("Could not change priority for " + name + ".", name + " önceliği değiştirilemedi.");
    }
    // Added after whichever message was chosen, so failures name the spared processes too.
    result.message += TreeSparing::sparedSentence(spared, ZorvLanguage::current());
    result.message += startedMeanwhileSentence(tally.startedMeanwhile) + uncheckedSentence(tally.unchecked);
    // Independent of success: a tree can be changed and still have members left at their old
    // priority.
    result.incomplete = !tally.startedMeanwhile.empty() || tally.unchecked;
    return result;
}

// Fixes the list of processes by id and start time, asks once for the whole list, then works out
// from the exit code and the error text which of them were changed. Blocks while the dialog is
// open.
KillOperationResult
ProcessPriorityAndRepairService::setPriorityAsAdministrator(std::int32_t niceValue, const ProcessEntry& target,
                                                            const std::vector<ProcessEntry>& allProcesses,
                                                            const TreeSparing* sparing) const {
    const int clamped = std::clamp(niceValue, platform::lowestNiceValue, platform::highestNiceValue);
    // Read before the tree is looked at: what it starts while the dialog is open is not on the command.
    const auto lastBefore = platform_.processControl->lastIssuedProcessID();
    auto result =
        makeResult(niceValue > 0 ? KillAction::throttleLowPriority : KillAction::restoreNormalPriority, target);
    const std::string& name = target.name;
    const std::string pid = std::to_string(target.pid);
    std::map<std::int32_t, std::uint64_t> startTimes;
    for (const auto& entry : allProcesses) {
        startTimes.emplace(entry.pid, entry.startTime);
    }
    // Overrides the snapshot, so the target is checked against the very entry that was passed in.
    startTimes[target.pid] = target.startTime;
    std::vector<std::int32_t> order{target.pid};
    std::vector<SparedDescendant> spared;
    if (sparing != nullptr) {
        auto plan = sparing->plan(ProcessTreeIndex(allProcesses), target.pid);
        order.insert(order.end(), plan.reachable.begin(), plan.reachable.end());
        spared = std::move(plan.spared);
    } else {
        const auto descendants = ProcessSnapshotService::descendantPIDsLeafFirst(target.pid, allProcesses);
        order.insert(order.end(), descendants.begin(), descendants.end());
    }

    auto& control = *platform_.processControl;
    std::vector<platform::ProcessIdentity> identities;
    for (std::int32_t each : order) {
        const auto started = each >= 2 ? control.startTime(each) : std::nullopt;
        // An id can pass to another process, so the start time has to match: a snapshot start of
        // 5000 and a current one of 9100 drop the process. A snapshot time of 0 counts as unknown,
        // and the time read now is taken. Ids below 2 and processes that have gone gave no time
        // and drop out as well.
        if (started && (startTimes[each] == 0 || *started == startTimes[each])) {
            identities.push_back({each, *started});
        }
    }
    // The target leads `order`, so if it passed the check it is at the front. Without it nothing
    // is asked for, even when descendants are still running.
    if (identities.empty() || identities.front().pid != target.pid) {
        result.message = zorvText(name + " (PID " + pid + ") had already exited, so its priority was not changed.",
                                  name + " (PID " + pid + ") zaten sonlanmıştı; önceliği değiştirilmedi.");
        return result;
    }
    if (!platform_.adminPrompt) {
        result.message = zorvText("Cannot ask for administrator rights: pkexec is not installed.",
                                  "Yönetici yetkisi istenemiyor: pkexec kurulu değil.");
        return result;
    }
    // The start times travel with the ids because the dialog may stay open for a while, and an id
    // may name another process by the time the command runs.
    const auto outcome = platform_.adminPrompt->run(platform::checkedPriorityCommand(identities, clamped));
    if (auto unasked = adminPromptOutcomeMessage(outcome)) {
        result.message = std::move(*unasked);
        result.systemDetail = adminPromptLogDetail(outcome);
        return result;
    }
    const std::string errorText = text::trimmed(outcome.standardError);
    // This exit code means partial work: some processes were changed, and the error text names the
    // ones that were not.
    const bool leftSomeAlone = outcome.exitCode == platform::checkedKillLeftSomeAlone;
    if (outcome.exitCode != 0 && !leftSomeAlone) {
        // The tool's own words are English whatever the interface says: they go to the log.
        result.message = zorvText("Could not change the priority of " + name + " with administrator rights.",
                                  name + " önceliği yönetici yetkisiyle değiştirilemedi.");
        result.systemDetail = errorText;
        return result;
    }
    // On exit code 0 the whole list counts as changed. Otherwise the ids named in the error text
    // are left out; the space after the number keeps PID 81 from matching "PID 812 ".
    for (const auto& identity : identities) {
        if (!leftSomeAlone || errorText.find("PID " + std::to_string(identity.pid) + " ") == std::string::npos) {
            result.affectedPIDs.push_back(identity.pid);
        }
    }
    // The act is judged by its target: if that was left alone the result is a failure, though
    // `affectedPIDs` still lists the descendants that were changed.
    if (std::find(result.affectedPIDs.begin(), result.affectedPIDs.end(), target.pid) == result.affectedPIDs.end()) {
        // The script tells a process the kernel refused apart from an id that names another process now.
        if (errorText.find("PID " + pid + " was refused by the system") != std::string::npos) {
            result.message = zorvText("The system refused to change the priority of " + name + " (PID " + pid +
                                          "), even with administrator rights (permission denied); it was left alone.",
                                      "Sistem, yönetici yetkisiyle bile " + name + " (PID " + pid +
                                          ") önceliğinin değiştirilmesini reddetti (yetki reddedildi); dokunulmadı.");
            return result;
        }
        result.message =
            zorvText(name + " (PID " + pid + ") is no longer the process that was chosen; it was left alone.",
                     name + " (PID " + pid + ") artık seçilen süreç değil; dokunulmadı.");
        return result;
    }
    result.succeeded = true;
    const std::string value = std::to_string(clamped);
    const std::string count = std::to_string(result.affectedPIDs.size());
    result.message = zorvText("Restored " + name + " to normal CPU priority with administrator rights (nice " + value +
                                  ", " + count + " proc).",
                              name + " yönetici yetkisiyle normal CPU önceliğine döndürüldü (nice " + value + ", " +
                                  count + " süreç).") +
                     TreeSparing::sparedSentence(spared, ZorvLanguage::current());
    // Without the id read at the start there is nothing to compare with, so no check is made and
    // nothing is said about it.
    if (lastBefore) {
        // Searches below the processes that were changed, not below the ones the command left
        // alone.
        const auto left = startedWithoutValue(control, *lastBefore, ProcessTreeIndex(allProcesses), target.pid,
                                              result.affectedPIDs, clamped, platform_.describeProcesses);
        result.message += left ? startedMeanwhileSentence(*left) : uncheckedSentence(true);
        // Incomplete both when the check gave no answer and when it found something.
        result.incomplete = !left || !left->empty();
    }
    return result;
}

KillOperationResult ProcessPriorityAndRepairService::repairAndRelaunch(
    const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses, const ProcessTreeRelauncher& relauncher,
    bool protectCritical, const std::vector<GuardedAppRule>& guardedRules) const {
    auto result = makeResult(KillAction::repairResetStateAndRelaunch, target);
    const std::string& name = target.name;
    // Tested before anything is killed: without a desktop entry the app could not be started
    // again.
    if (!target.bundlePath || target.bundlePath->empty()) {
        result.message = zorvText(name + " has no desktop entry to repair & relaunch it from.",
                                  name + " onarılıp yeniden başlatılabilecek bir masaüstü girdisine sahip değil.");
        return result;
    }

    // The callback writes to this local, so the relauncher has to call it before it returns. If it
    // is never called, the flag stays false.
    bool cleared = false;
    auto relaunch = relauncher.killTreeAndRelaunch(target, allProcesses, protectCritical, guardedRules,
                                                   [&] { cleared = moveSavedStateToTrash(target); });
    // Taken over before the outcome is looked at, so a failed kill or launch still reports the
    // processes that were ended.
    result.affectedPIDs = std::move(relaunch.treeKill.affectedPIDs);
    if (!relaunch.treeKill.succeeded) {
        result.requiresAdminPrivilege = relaunch.treeKill.requiresAdminPrivilege;
        result.message = std::move(relaunch.treeKill.message);
        return result;
    }
    // The app is down and did not come back, so this counts as a failure although the kill worked.
    if (relaunch.launchError) {
        result.message = zorvText("Killed " + name + " but relaunch failed: " + *relaunch.launchError,
                                  name + " kapatıldı fakat yeniden başlatılamadı: " + *relaunch.launchError);
        return result;
    }
    result.succeeded = true;
    // `cleared` chooses the wording and has no part in the success.
    result.message =
        cleared ? zorvText("Repaired " + name + ": force killed, cleared corrupted Saved Window State, and relaunched.",
                           name + " onarıldı: zorla kapatıldı, bozuk pencere önbelleği sıfırlandı ve yeniden açıldı.")
                : zorvText("Force killed and cleanly relaunched " + name + " (no corrupted savedState found).",
                           name + " zorla kapatılıp temiz şekilde yeniden başlatıldı.");
    return result;
}

// True only when a state was found and moved. A missing identifier, one that is turned down, and a
// folder that is not there all give false.
bool ProcessPriorityAndRepairService::moveSavedStateToTrash(const ProcessEntry& target) const {
    if (!target.bundleIdentifier) {
        return false;
    }
    const auto savedState = safeSavedStateURL(*target.bundleIdentifier, platform_.libraryDirectory);
    std::error_code error;
    // With the error code, a path that cannot be examined reads as absent instead of throwing in
    // the middle of the relaunch.
    if (!savedState || !std::filesystem::exists(*savedState, error)) {
        return false;
    }
    // A state that cannot be moved only changes the message: the app is relaunched anyway.
    return platform_.trash->moveToTrash(*savedState).moved;
}

std::optional<std::filesystem::path>
ProcessPriorityAndRepairService::safeSavedStateURL(std::string_view bundleIdentifier,
                                                   const std::optional<std::filesystem::path>& libraryDirectory) {
    const std::string identifier = text::trimmed(bundleIdentifier);
    // `all_of` is true for empty text, so emptiness needs its own test; otherwise the path would
    // end in a bare ".savedState". Dots are allowed one by one, hence the separate test for "..".
    if (identifier.empty() || !std::all_of(identifier.begin(), identifier.end(), isAllowedIdentifierCharacter) ||
        identifier.find("..") != std::string::npos) {
        return std::nullopt;
    }
    const std::filesystem::path base = libraryDirectory ? *libraryDirectory : platform::paths::home() / "Library";
    const std::filesystem::path root = (base / "Saved Application State").lexically_normal();
    // "org.example.App" under "/home/u/Library" gives "/home/u/Library/Saved Application
    // State/org.example.App.savedState".
    const std::filesystem::path candidate = (root / (identifier + ".savedState")).lexically_normal();
    std::string rootText = root.string();
    if (!rootText.empty() && rootText.back() == '/') {
        rootText.pop_back(); // a normalized folder may keep its trailing separator
    }
    // The separator belongs to the comparison: without it a sibling such as "Saved Application
    // State2" would pass as being inside the folder.
    if (candidate.string().rfind(rootText + "/", 0) != 0) {
        return std::nullopt;
    }
    return candidate;
}

} // namespace zorv
