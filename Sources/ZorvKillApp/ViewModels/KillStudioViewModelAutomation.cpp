// The studio view model's automation: auto-freeze and watchdog rules, focus profiles, and keeping
// every process the app paused on its own from staying stopped behind it.
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"

#include "ZorvKillCore/Models/PresetNames.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <QPointer>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace zorv::app {

namespace {

using namespace std::chrono_literals;

constexpr double watchdogThresholdFallback = 100.0;
// Lower limit for a custom rule's duration: 2 seconds becomes 5, while 30 stays 30.
constexpr std::int64_t watchdogMinimumDurationSeconds = 5;
constexpr std::size_t topPowerDrainCount = 4;
constexpr auto refreshAfterRestoreDelay = 350ms;

// Used for the app names in focus profiles, so that "Mail" and "mail" count as one entry.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return text::lowercased(a) == text::lowercased(b);
}

// Ranks processes against each other; the result has no unit. 20 percent CPU and 50000 wakeups
// give 200 + 10 = 210, so 5000 wakeups weigh as much as 0.1 percent of CPU.
double powerScore(const ProcessEntry& process) {
    return process.cpuPercent * 10.0 + static_cast<double>(process.energyWakeups) / 5000.0;
}

} // namespace

// MARK: auto-freeze

void KillStudioViewModel::startAutoFreeze() {
    // What an abnormal end of the last run left stopped continues before anything new is paused.
    PausedProcessLedger& ledger = services_->pausedProcesses();
    const auto leftovers = ledger.resumeLeftovers();
    if (!leftovers.empty()) {
        services_->log(ZorvLogLevel::info,
                       "Resumed " + std::to_string(leftovers.size()) + " process(es) a previous run left paused");
    }
    // The coordinator gets the same ledger that focus sessions write to, so a single `resumeAll`
    // at quit covers both.
    autoFreezeCoordinator_ =
        std::make_unique<AutoFreezeCoordinator>(services_->autoFreezeDesktop(), ledger, executor_, services_->ownPID());
    QPointer<KillStudioViewModel> self(this);
    // Connected before the first configuration below, so no change that the rules bring about is
    // missed by `autoFrozenPIDs`.
    autoFreezeCoordinator_->onFrozenPIDsChanged = [self](const std::set<std::int32_t>& frozen) {
        if (self) {
            self->autoFrozenPIDs.set(frozen);
        }
    };
    reconfigureAutoFreeze();
}

// Hands the current rules and delay to the coordinator. `startAutoFreeze` must have run first,
// because it creates the coordinator.
void KillStudioViewModel::reconfigureAutoFreeze() {
    autoFreezeCoordinator_->updateConfiguration(autoFreezeRules(), settings().autoFreezeDelaySeconds);
}

bool KillStudioViewModel::isAutoFreezeEnabled(const ProcessEntry& process) const {
    return std::any_of(autoFreezeRules().begin(), autoFreezeRules().end(), [&](const AutoFreezeAppRule& rule) {
        return rule.isEnabled && rule.matches(process.bundleIdentifier, process.name);
    });
}

// The store decides whether the rule is added or an existing one toggled. The outcome is therefore
// read back with `isAutoFreezeEnabled` before the toast is chosen.
void KillStudioViewModel::toggleAutoFreeze(const ProcessEntry& process) {
    AutoFreezeAppRule rule;
    rule.id = ZorvUUID::random();
    rule.displayName = process.name;
    rule.bundleIdentifier = process.bundleIdentifier;
    rule.executableName = process.name;
    rule.isEnabled = true;
    store_->addOrToggleAutoFreezeRule(rule);
    // The reload has to come before the reconfiguration: it brings the store's change into
    // `autoFreezeRules`, which `reconfigureAutoFreeze` then passes on. The other way round the
    // coordinator would keep the old rules.
    reloadPersistedState();
    reconfigureAutoFreeze();
    if (isAutoFreezeEnabled(process)) {
        showToast(t("Auto-Freeze enabled for " + process.name + " when in background.",
                    process.name + " arka plandayken otomatik uyutulacak (Auto-Freeze)."),
                  false);
    } else {
        showToast(
            t("Auto-Freeze disabled for " + process.name + ".", process.name + " için otomatik uyutma kapatıldı."),
            false);
    }
}

void KillStudioViewModel::removeAutoFreezeRule(const ZorvUUID& id) {
    store_->removeAutoFreezeRule(id);
    reloadPersistedState();
    reconfigureAutoFreeze();
}

// Continues what is frozen now and leaves the rules in force.
void KillStudioViewModel::wakeAllAutoFrozen() {
    autoFreezeCoordinator_->resumeAllFrozenProcesses();
    showToast(t("Resumed all auto-frozen background apps.", "Uyutulan tüm arka plan uygulamaları devam ettirildi."),
              false);
}

// MARK: watchdog rules

void KillStudioViewModel::toggleWatchdogRule(const ZorvUUID& id) {
    // Works on a copy, then publishes and saves that same list, so the screen and the store agree.
    // An unknown id changes nothing and saves nothing.
    std::vector<WatchdogRule> rules = watchdogRules();
    auto found = std::find_if(rules.begin(), rules.end(), [&](const WatchdogRule& rule) { return rule.id == id; });
    if (found == rules.end()) {
        return;
    }
    found->isEnabled = !found->isEnabled;
    watchdogRules.set(rules);
    store_->saveWatchdogRules(rules);
}

void KillStudioViewModel::updateWatchdogRuleAction(const ZorvUUID& id, WatchdogResponseAction action) {
    std::vector<WatchdogRule> rules = watchdogRules();
    auto found = std::find_if(rules.begin(), rules.end(), [&](const WatchdogRule& rule) { return rule.id == id; });
    if (found == rules.end()) {
        return;
    }
    found->action = action;
    watchdogRules.set(rules);
    store_->saveWatchdogRules(rules);
}

// Builds the rule from the user's input, appends it to a copy of the list, then publishes and
// saves the list. The threshold is taken as given; `watchdogThresholdFromText` is where text
// becomes a number.
void KillStudioViewModel::addCustomWatchdogRule(const std::string& name, WatchdogConditionKind condition,
                                                double threshold, std::int64_t durationSeconds,
                                                WatchdogResponseAction action, const std::string& appFilter) {
    WatchdogRule rule;
    rule.id = ZorvUUID::random();
    rule.name = text::trimmed(name);
    if (rule.name.empty()) {
        rule.name = "Custom Rule";
    }
    rule.isEnabled = true;
    rule.condition = condition;
    rule.thresholdValue = threshold;
    rule.durationSeconds = std::max(durationSeconds, watchdogMinimumDurationSeconds);
    rule.action = action;
    // A blank filter leaves the field unset instead of storing an empty text.
    if (!text::trimmed(appFilter).empty()) {
        rule.targetAppNameFilter = appFilter;
    }
    std::vector<WatchdogRule> rules = watchdogRules();
    rules.push_back(rule);
    watchdogRules.set(rules);
    store_->saveWatchdogRules(rules);
    // Only the toast uses the name in the user's language; the rule keeps the stored one.
    const std::string shownName = presetDisplayName(rule.name, language());
    showToast(t("Added Watchdog rule: " + shownName, "Watchdog kuralı eklendi: " + shownName), false);
}

void KillStudioViewModel::deleteWatchdogRule(const ZorvUUID& id) {
    std::vector<WatchdogRule> rules = watchdogRules();
    std::erase_if(rules, [&](const WatchdogRule& rule) { return rule.id == id; });
    watchdogRules.set(rules);
    store_->saveWatchdogRules(rules);
}

// Reads a number with either a decimal comma or a point: "12,5" gives 12.5 and "+80" gives 80.
// "1.234,5" becomes "1.234.5", which is not one number, so the fallback of 100 is returned. A
// negative number is returned as it is.
double KillStudioViewModel::watchdogThresholdFromText(std::string_view text) {
    std::string decimal(text);
    std::replace(decimal.begin(), decimal.end(), ',', '.');
    std::string_view digits = decimal;
    // from_chars takes a minus sign but no plus sign; one plus in front of a number is allowed.
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-' && digits[1] != '+') {
        digits.remove_prefix(1);
    }
    if (digits.empty()) {
        return watchdogThresholdFallback;
    }
    // The whole text must be the number ("12abc" is none). Words such as "inf" and "nan" convert, but
    // no threshold can be infinite or not a number.
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Three cases end in the fallback: nothing converted or the value is out of range, text is
    // left over after the number, or the value is not finite.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) {
        return watchdogThresholdFallback;
    }
    return value;
}

// Returns at most four processes, the highest `powerScore` first. Own and critical processes are
// left out.
std::vector<ProcessEntry> KillStudioViewModel::topPowerDrainApps() const {
    std::vector<ProcessEntry> drains;
    for (const auto& process : snapshot().processes) {
        if (process.isOwnProcess || process.isCriticalSystemProcess) {
            continue;
        }
        // Either sign is enough: 3 percent CPU without wakeups is dropped, while an idle process
        // with a single wakeup is kept and simply ranks low.
        if (process.cpuPercent >= 5.0 || process.energyWakeups != 0) {
            drains.push_back(process);
        }
    }
    // Stable, so processes with equal scores keep their snapshot order.
    std::stable_sort(drains.begin(), drains.end(),
                     [](const ProcessEntry& a, const ProcessEntry& b) { return powerScore(a) > powerScore(b); });
    // Without this test, `resize` would fill a shorter list up with default entries.
    if (drains.size() > topPowerDrainCount) {
        drains.resize(topPowerDrainCount);
    }
    return drains;
}

// MARK: focus profiles

void KillStudioViewModel::activateFocusProfile(const FocusProfile& profile) {
    // There is room for one session only, so the earlier one is restored before its record is
    // replaced. This happens even if the new profile then matches nothing.
    if (activeFocusSession()) {
        restoreActiveFocusSession();
    }
    std::set<std::string> targets;
    for (const auto& name : profile.targetAppNames) {
        targets.insert(text::lowercased(name));
    }
    std::vector<ProcessEntry> matched;
    for (const auto& process : snapshot().processes) {
        // These are left alone even if the profile names them.
        if (process.isOwnProcess || process.isCriticalSystemProcess || isGuarded(process)) {
            continue;
        }
        if (targets.count(text::lowercased(process.name)) != 0 ||
            targets.count(text::lowercased(process.logicalAppName())) != 0 ||
            (process.bundleIdentifier && targets.count(text::lowercased(*process.bundleIdentifier)) != 0)) {
            matched.push_back(process);
        }
    }
    // Leaves before a session is recorded, so there is nothing to restore later.
    if (matched.empty()) {
        const std::string shownName = presetDisplayName(profile.name, language());
        showToast(t("None of the apps in '" + shownName + "' are currently running.",
                    "'" + shownName + "' profilindeki uygulamalardan şu an çalışan yok."),
                  false);
        return;
    }

    ActiveFocusSession session;
    session.profileID = profile.id;
    session.profileName = profile.name;
    session.mode = profile.mode;
    session.startedAt = services_->now();
    std::set<std::string> affected;
    QPointer<KillStudioViewModel> self(this);
    for (const auto& process : matched) {
        session.reclaimedMemoryBytes += process.memoryBytes;
        // A set, so an app with three processes adds three pids to `frozenPIDs` but counts once in
        // the toast.
        affected.insert(process.logicalAppName());
        if (profile.mode == FocusActionMode::quit) {
            // The outermost app bundle is preferred, so that a helper process leads back to the
            // app that contains it. Each path is kept once, or the restore would open the same app
            // several times.
            const auto path = process.rootAppBundlePath() ? process.rootAppBundlePath() : process.bundlePath;
            if (path && std::find(session.quitBundlePaths.begin(), session.quitBundlePaths.end(), *path) ==
                            session.quitBundlePaths.end()) {
                session.quitBundlePaths.push_back(*path);
            }
            performAction(KillAction::gracefulQuit, process, false);
        } else {
            // On record before the signal goes out, so a quit or a crash of the app while the session
            // is in force still continues it.
            services_->pausedProcesses().note(process.pid, process.startTime);
            // A count, not a flag: if a session is restored and another started quickly, two
            // suspends for one pid can be on their way, and the pid has settled only when both
            // have reported.
            ++focusSuspendsUnderWay_[process.pid];
            // This session wants it paused: an earlier session's pending continue no longer applies.
            resumeWhenSuspendSettles_.erase(process.pid);
            const std::int32_t pid = process.pid;
            // The callback lowers the count taken above. It may come after the view model is gone,
            // hence the guarded pointer.
            performAction(KillAction::suspend, process, false, [self, pid] {
                if (self) {
                    self->focusSuspendSettled(pid);
                }
            });
            session.frozenPIDs.push_back(process.pid);
        }
    }
    // A set of std::string is already in code-point order (bytewise UTF-8 order is code-point order).
    session.affectedAppNames.assign(affected.begin(), affected.end());
    activeFocusSession.set(session);

    const std::string count = std::to_string(session.affectedAppNames.size());
    const std::string size = ZorvByteFormatter::format(session.reclaimedMemoryBytes);
    if (profile.mode == FocusActionMode::quit) {
        showToast(t("Focus Mode ON: Closed " + count + " app(s), reclaiming ~" + size + " RAM.",
                    "Odak Modu AÇIK: " + count + " uygulama kapatıldı, ~" + size + " RAM kurtarıldı."),
                  false);
    } else {
        showToast(t("Focus Mode ON: Froze " + count + " app(s) (saved CPU, " + size + " footprint).",
                    "Odak Modu AÇIK: " + count + " uygulama donduruldu (CPU sıfırlandı, " + size + " bellek)."),
                  false);
    }
}

// Sends the postponed continue once no suspend for the pid is on its way. If a session freezes pid
// 42 and is restored too early, 42 waits in `resumeWhenSuspendSettles_`; when the suspend reports,
// the count falls from 1 to 0 and 42 is continued here.
void KillStudioViewModel::focusSuspendSettled(std::int32_t pid) {
    auto underWay = focusSuspendsUnderWay_.find(pid);
    if (underWay != focusSuspendsUnderWay_.end() && --underWay->second <= 0) {
        focusSuspendsUnderWay_.erase(underWay);
    }
    // The count is tested first, so the waiting mark stays in place while another suspend is still
    // to come.
    if (focusSuspendsUnderWay_.count(pid) == 0 && resumeWhenSuspendSettles_.erase(pid) != 0) {
        // The session that sent this suspend was restored while it was on its way.
        services_->pausedProcesses().resume(pid);
    }
}

void KillStudioViewModel::restoreActiveFocusSession() {
    if (!activeFocusSession()) {
        return;
    }
    // Copied before the property is cleared, since the loops below still read it. With the
    // property cleared first, a second call returns at once.
    const ActiveFocusSession session = *activeFocusSession();
    activeFocusSession.set(std::nullopt);
    PausedProcessLedger& ledger = services_->pausedProcesses();
    for (std::int32_t pid : session.frozenPIDs) {
        if (focusSuspendsUnderWay_.count(pid) != 0) {
            // Its suspend may still land after this continue: continue it again once it has.
            resumeWhenSuspendSettles_.insert(pid);
            ledger.resume(pid);
            // Noted again after the continue, so the pid is on record when `focusSuspendSettled`
            // or the `resumeAll` at quit comes to it. The session keeps only pids, so there is no
            // start time at hand to pass.
            ledger.note(pid, 0);
        } else {
            ledger.resume(pid);
        }
    }
    // Filled only by a quit profile, just as `frozenPIDs` is filled only by a freezing one, so one
    // of the two loops has nothing to do.
    for (const auto& path : session.quitBundlePaths) {
        std::error_code error;
        // The overload with an error code does not throw; a path that is gone or cannot be checked
        // is skipped and the rest still open.
        if (std::filesystem::exists(path, error)) {
            services_->desktop().openApplication(path);
        }
    }
    const std::string shownName = presetDisplayName(session.profileName, language());
    const std::string count = std::to_string(session.affectedAppNames.size());
    showToast(t("Restored '" + shownName + "' apps (" + count + " apps).",
                "'" + shownName + "' uygulamaları geri yüklendi (" + count + " uygulama)."),
              false);
    QPointer<KillStudioViewModel> self(this);
    executor_.after(refreshAfterRestoreDelay, [self] {
        if (self) {
            self->refreshNow();
        }
    });
}

// A blank name, an unknown profile or a name already listed in other letter case leaves everything
// unsaved. A session already in force is not extended by the new name.
void KillStudioViewModel::addAppToFocusProfile(const ZorvUUID& profileID, const std::string& appName) {
    const std::string name = text::trimmed(appName);
    if (name.empty()) {
        return;
    }
    std::vector<FocusProfile> profiles = focusProfiles();
    auto profile = std::find_if(profiles.begin(), profiles.end(),
                                [&](const FocusProfile& candidate) { return candidate.id == profileID; });
    if (profile == profiles.end()) {
        return;
    }
    auto& names = profile->targetAppNames;
    if (std::any_of(names.begin(), names.end(),
                    [&](const std::string& existing) { return equalsIgnoringCase(existing, name); })) {
        return;
    }
    names.push_back(name);
    focusProfiles.set(profiles);
    store_->saveFocusProfiles(profiles);
}

// Removes every entry equal to the name, ignoring case. Processes the current session has paused
// stay in its own list and are still continued by the restore.
void KillStudioViewModel::removeAppFromFocusProfile(const ZorvUUID& profileID, const std::string& appName) {
    std::vector<FocusProfile> profiles = focusProfiles();
    auto profile = std::find_if(profiles.begin(), profiles.end(),
                                [&](const FocusProfile& candidate) { return candidate.id == profileID; });
    if (profile == profiles.end()) {
        return;
    }
    std::erase_if(profile->targetAppNames,
                  [&](const std::string& existing) { return equalsIgnoringCase(existing, appName); });
    focusProfiles.set(profiles);
    store_->saveFocusProfiles(profiles);
}

// MARK: quit

void KillStudioViewModel::resumePausedProcessesForQuit() {
    autoFreezeCoordinator_->resumeAllFrozenProcesses();
    // Ends the session just as a restore by hand does, so apps that a quit profile closed are
    // opened again as well.
    restoreActiveFocusSession();
    // Whatever is still on record (a focus suspend that is still on its way included) continues now.
    services_->pausedProcesses().resumeAll();
}

} // namespace zorv::app
