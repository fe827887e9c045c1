// Every entry point of an act reaches the process its row, menu, alert or request showed, or nothing.
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/AppDelegate/ZorvKillAppDelegate.hpp"
#include "ZorvPlatform/Files.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace std::chrono_literals;
using zorv::app::KillStudioViewModel;
using zorv::app::ProcessIdentity;
using zorv::app::ZorvKillAppDelegate;

namespace zorv {
namespace {

// The application around the tray menu's delegate; nothing of it is looked at here.
struct QuietHost final : ZorvKillAppDelegate::Host {
    std::optional<ZorvSuiteCommandEnvelope> peekPendingCommand(double) override { return std::nullopt; }
    void after(std::chrono::milliseconds, std::function<void()>) override {}
    void activateApplication() override {}
    QWidget* studioWindow() override { return nullptr; }
    void bringStudioWindowToFront() override {}
    void postReopenStudioWindow() override {}
    void resumeAllFrozenProcesses(KillStudioViewModel&) override {}
    void restoreActiveFocusSession(KillStudioViewModel&) override {}
    void flushUsageHistory(KillStudioViewModel&) override {}
    void clearLiveStatus() override {}
    bool confirmForceKill(const std::vector<std::filesystem::path>&, ZorvLanguage) override { return false; }
};

class KillStudioIdentityTest : public testing::StudioViewModelFixture {
protected:
    static constexpr std::uint64_t shownStart = 5'000;

    KillStudioIdentityTest() {
        fake->actionResult.succeeded = true;
        fake->actionResult.message = "done";
    }

    static ProcessEntry shown(std::int32_t pid, std::string name) {
        ProcessEntry entry = process(pid, std::move(name));
        entry.startTime = shownStart;
        return entry;
    }

    // The process now under the id: the one shown, or a later one that took its id.
    void liveAs(const ProcessEntry& entry, bool replaced) {
        ProcessEntry live = entry;
        live.startTime = replaced ? shownStart + 1 : shownStart;
        fake->liveProcesses[entry.pid] = live;
        // A sibling's request has no start time: a replaced process started after it was written.
        fake->processAges[entry.pid] = replaced ? 0.0 : 3'600.0;
    }

    ZorvSuiteCommandEnvelope request(const ProcessEntry& entry) const {
        ZorvSuiteCommandEnvelope envelope;
        envelope.id = ZorvUUID::random();
        envelope.timestamp = fake->clock - 10s;
        envelope.sourceApp = ZorvSuiteApp::zorvPulse;
        envelope.targetApp = ZorvSuiteApp::zorvKill;
        envelope.kind = ZorvSuiteCommandKind::killProcessTree;
        envelope.targetPID = entry.pid;
        envelope.targetName = entry.name;
        return envelope;
    }

    QuietHost host;
    ZorvKillAppDelegate delegate{host};
};

class KillStudioEntryPointTest;

// One way the user (or a sibling app) asks for an act on the process a screen showed.
struct EntryPoint {
    std::string name;
    KillAction action;
    // Whether the entry point can name a process the snapshot does not list.
    bool reachesUnlisted;
    std::function<void(KillStudioEntryPointTest&, KillStudioViewModel&, const ProcessEntry&)> act;
    // Whether its act passes the guard list by design (the administrator kill the alert offers after
    // a refusal for want of rights), for a listed process and an unlisted one alike.
    bool bypassesGuard = false;
};

class KillStudioEntryPointTest : public KillStudioIdentityTest {
public:
    ZorvSuiteCommandEnvelope requestFor(const ProcessEntry& process) const { return request(process); }
    testing::FakeKillStudioServices& services() { return *fake; }
    ZorvKillAppDelegate& trayDelegate() { return delegate; }
    testing::ManualAppExecutor& manualExecutor() { return executor; }
    void confirmBeforeKill(bool on) { setConfirmBeforeKill(on); }
};

using Test = KillStudioEntryPointTest;

const std::vector<EntryPoint>& entryPoints() {
    static const std::vector<EntryPoint> points{
        {"row Kill button", KillAction::forceKill, false,
         [](Test&, KillStudioViewModel& model, const ProcessEntry& p) {
             model.requestAction(KillAction::forceKill, p);
         }},
        {"action menu Pause", KillAction::suspend, false,
         [](Test&, KillStudioViewModel& model, const ProcessEntry& p) {
             model.performAction(KillAction::suspend, p, false);
         }},
        {"Kill Selected", KillAction::killTree, false,
         [](Test&, KillStudioViewModel& model, const ProcessEntry& p) {
             model.selectedPIDs.set({p.pid});
             model.killSelectedProcesses(KillAction::killTree);
         }},
        {"tray menu", KillAction::killTree, true,
         [](Test& test, KillStudioViewModel&, const ProcessEntry& p) {
             test.trayDelegate().handleDockKillProcess(p.pid, p.startTime, p.name);
         }},
        {"notification Kill", KillAction::killTree, true,
         [](Test& test, KillStudioViewModel& model, const ProcessEntry& p) {
             auto& server = test.services().notificationServer;
             WatchdogTriggerEvent event;
             event.id = ZorvUUID::random();
             event.rule.name = "Hang"; // notify only
             event.process = p;
             event.summary = "stopped answering";
             model.handleWatchdogEvents({event});
             server.answer(server.posted.size() - 1, 9);
             test.manualExecutor().runUntilIdle();
             server.invokeAction(9, "ZORVKILL_ACTION_KILL");
         }},
        {"suite command", KillAction::killTree, true,
         [](Test& test, KillStudioViewModel&, const ProcessEntry& p) {
             test.services().suiteCommandHandler(test.requestFor(p));
         }},
        {"crosshair or any act by identity", KillAction::forceKill, true,
         [](Test&, KillStudioViewModel& model, const ProcessEntry& p) {
             model.killByPID(ProcessIdentity::of(p), KillAction::forceKill);
         }},
        {"port row Free Port", KillAction::forceKill, true,
         [](Test&, KillStudioViewModel& model, const ProcessEntry& p) {
             ListeningPortEntry port(p.pid, p.name, "/usr/bin/x", "TCP", 8080, "*", "*:8080", "LISTEN");
             port.startTime = p.startTime;
             model.killPortOwner(port, KillAction::forceKill);
         }},
        {"lock owner Kill as Admin", KillAction::adminForceKill, true,
         [](Test&, KillStudioViewModel& model, const ProcessEntry& p) {
             FileLockOwnerEntry owner(p.pid, p.name, "/usr/bin/x", "4u", "/srv/file");
             owner.startTime = p.startTime;
             model.killFileLockOwner(owner, KillAction::adminForceKill);
         }},
        {"startup item Kill", KillAction::forceKill, true,
         [](Test&, KillStudioViewModel& model, const ProcessEntry& p) {
             StartupItem item;
             item.id = "item";
             item.displayName = p.name;
             item.runningPID = p.pid;
             item.runningStartTime = p.startTime;
             model.killStartupItemInstance(item, KillAction::forceKill);
         }},
        {"confirmation alert Kill Now", KillAction::killTree, false,
         [](Test& test, KillStudioViewModel& model, const ProcessEntry& p) {
             test.confirmBeforeKill(true);
             model.requestAction(KillAction::killTree, p);
             test.confirmBeforeKill(false);
             model.confirmPendingAction(); // the process may have gone while the alert was up
         }},
        {"administrator alert", KillAction::adminForceKill, true,
         [](Test&, KillStudioViewModel& model, const ProcessEntry& p) {
             model.pendingAdminEscalation.set(app::PendingProcessAction{p, KillAction::forceKill});
             model.confirmAdminEscalation();
         },
         true},
        {"analytics row Kill", KillAction::killTree, false,
         [](Test&, KillStudioViewModel& model, const ProcessEntry& p) {
             AppUsageSummary app;
             app.appKey = p.logicalAppKey();
             app.displayName = p.name;
             app.isCurrentlyRunning = true;
             app.livePIDs = {p.pid};
             model.killAllProcessesForAnalyticsApp(app, KillAction::killTree);
         }},
    };
    return points;
}

TEST_F(KillStudioEntryPointTest, EveryEntryPointActsOnlyWhileItsProcessIsTheOneShown) {
    const ProcessEntry editor = shown(100, "Editor");
    const ProcessEntry helper = shown(700, "Helper"); // started after the last refresh
    fake->nextSnapshot.processes = {editor};
    auto& model = make();
    delegate.setViewModel(&model);
    for (const EntryPoint& entry : entryPoints()) {
        for (const bool listed : {true, false}) {
            if (!listed && !entry.reachesUnlisted) {
                continue;
            }
            for (const bool replaced : {false, true}) {
                const ProcessEntry& target = listed ? editor : helper;
                SCOPED_TRACE(entry.name + (listed ? ", listed" : ", not listed") +
                             (replaced ? ", id taken by a later process" : ", still running"));
                liveAs(target, replaced);
                fake->actions.clear();
                fake->actionStartTimes.clear();
                model.clearLogs();
                model.toastMessage.set(std::nullopt);
                entry.act(*this, model, target);
                executor.runUntilIdle();
                if (replaced) {
                    EXPECT_TRUE(fake->actions.empty());
                    EXPECT_TRUE(std::none_of(model.logs().begin(), model.logs().end(),
                                             [](const KillLogEntry& log) { return log.succeeded; }));
                    // Named as the entry point knew it: by name, or by id where it carries none.
                    const std::set<std::optional<std::string>> exited{
                        target.name + " has exited.", "PID " + std::to_string(target.pid) + " has exited."};
                    EXPECT_EQ(exited.count(model.toastMessage()), 1u) << model.toastMessage().value_or("");
                    EXPECT_TRUE(model.toastIsError());
                } else {
                    EXPECT_EQ(fake->actions,
                              (std::vector<std::pair<KillAction, std::int32_t>>{{entry.action, target.pid}}));
                    EXPECT_EQ(fake->actionStartTimes, std::vector<std::uint64_t>{shownStart});
                    EXPECT_EQ(model.toastMessage(), "done");
                }
                executor.advance(1s); // the rescans and refreshes after the act
            }
        }
    }
}

// Every entry point that can name a process the snapshot does not list hands the action the process as
// read just before it, so the critical list and the guard list judge it whole: a row that knew only an
// id, a start time and a command name cannot slip past them.
TEST_F(KillStudioEntryPointTest, EveryEntryPointLetsTheProtectionRulesJudgeAnUnlistedProcessAsReadNow) {
    fake->nextSnapshot.processes = {shown(100, "Editor")};
    auto& model = make();
    delegate.setViewModel(&model);
    const GuardedAppRule rule{ZorvUUID::random(), "Vault", "org.example.Vault", "Vault"};
    store->addGuardRule(rule);
    model.reloadPersistedState();
    std::vector<ProcessEntry> targets;
    fake->onAction = [&targets](const ProcessEntry& target) { targets.push_back(target); };

    for (const EntryPoint& entry : entryPoints()) {
        if (!entry.reachesUnlisted) {
            continue;
        }
        for (const bool critical : {true, false}) {
            SCOPED_TRACE(entry.name + (critical ? ", a critical process" : ", a guarded process"));
            // What the entry point knew: the id, the start time and a command name.
            const ProcessEntry known = shown(700, "helper");
            ProcessEntry live = known;
            if (critical) {
                live.isCriticalSystemProcess = true;
            } else {
                live.bundleIdentifier = "org.example.Vault"; // what the guard rule names it by
            }
            fake->liveProcesses[known.pid] = live;
            fake->processAges[known.pid] = 3'600.0;
            targets.clear();
            fake->actions.clear();
            fake->bypassFlags.clear();
            entry.act(*this, model, known);
            executor.runUntilIdle();
            ASSERT_EQ(targets.size(), 1u);
            EXPECT_EQ(fake->actions.front(), std::make_pair(entry.action, known.pid));
            if (critical) {
                EXPECT_TRUE(targets.front().isCriticalSystemProcess);
            } else {
                EXPECT_TRUE(rule.matches(targets.front()));
            }
            EXPECT_EQ(fake->bypassFlags, std::vector<bool>{entry.bypassesGuard});
            executor.advance(1s);
        }
    }
}

TEST_F(KillStudioIdentityTest, AnUnlistedProcessIsJudgedAsReadAfreshByTheProtectionRules) {
    fake->nextSnapshot.processes = {shown(100, "Editor")};
    auto& model = make();
    // The port row knew only the id, its start and lsof's command name.
    ProcessEntry vault = shown(700, "Vault");
    vault.bundleIdentifier = "org.example.Vault";
    ProcessEntry journal = shown(710, "systemd-journald");
    journal.isCriticalSystemProcess = true;
    fake->liveProcesses = {{700, vault}, {710, journal}};
    const GuardedAppRule rule{ZorvUUID::random(), "Vault", "org.example.Vault", "Vault"};
    store->addGuardRule(rule);
    model.reloadPersistedState();

    std::vector<ProcessEntry> targets;
    fake->onAction = [&targets](const ProcessEntry& target) { targets.push_back(target); };
    for (const auto& [pid, name] : {std::pair{700, "vault-helper"}, std::pair{710, "journald"}}) {
        ListeningPortEntry port(pid, name, "", "TCP", 9000, "*", "*:9000", "LISTEN");
        port.startTime = shownStart;
        model.killPortOwner(port, KillAction::adminForceKill); // the administrator kill as well
    }
    executor.runUntilIdle();
    ASSERT_EQ(targets.size(), 2u);
    // The act runs on the process as read now, so the guard list and the critical list see it whole.
    EXPECT_EQ(targets[0].name, "Vault");
    EXPECT_TRUE(rule.matches(targets[0]));
    EXPECT_TRUE(targets[1].isCriticalSystemProcess);
    EXPECT_EQ(fake->bypassFlags, (std::vector<bool>{false, false}));
    EXPECT_EQ(fake->freshReads, (std::vector<std::int32_t>{700, 710}));
}

TEST_F(KillStudioIdentityTest, TicksFollowTheProcessTheyMarkedAndDropOutWhenItLeaves) {
    ProcessEntry editor = shown(100, "Editor");
    ProcessEntry player = shown(200, "Player");
    fake->nextSnapshot.processes = {editor, player};
    auto& model = make();
    model.selectedPIDs.set({100, 200});

    // Editor exits and a later process takes its id; Player stays.
    ProcessEntry later = shown(100, "shell");
    later.startTime = shownStart + 7;
    fake->nextSnapshot.processes = {later, player};
    model.refreshNow();
    executor.runUntilIdle();
    EXPECT_EQ(model.selectedPIDs(), std::set<std::int32_t>{200});

    model.killSelectedProcesses(KillAction::killTree);
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::killTree, 200}}));

    // Marks of rows that left the snapshot go at the next refresh.
    model.selectedPIDs.set({200});
    fake->nextSnapshot.processes = {later};
    model.refreshNow();
    executor.runUntilIdle();
    EXPECT_TRUE(model.selectedPIDs().empty());
}

TEST_F(KillStudioIdentityTest, ASiblingsRequestReachesOnlyAProcessOfThatNameThatRanWhenItWasWritten) {
    ProcessEntry editor = shown(100, "Editor");
    fake->nextSnapshot.processes = {editor};
    auto& model = make();
    struct Case {
        std::optional<std::string> name;
        double ageSeconds;
        bool acts;
    };
    const std::vector<Case> cases{
        {"Editor", 3'600, true}, {"editor", 11, true},      {std::nullopt, 3'600, true},
        {"Editor", 5, false},    {"Browser", 3'600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.value_or("(no name)") + " started " + std::to_string(c.ageSeconds) + " s ago");
        fake->processAges[100] = c.ageSeconds;
        fake->actions.clear();
        ZorvSuiteCommandEnvelope envelope = request(editor);
        envelope.targetName = c.name;
        fake->suiteCommandHandler(envelope); // written 10 s ago
        executor.runUntilIdle();
        EXPECT_EQ(fake->actions.size(), c.acts ? 1u : 0u);
        if (!c.acts) {
            EXPECT_EQ(model.toastMessage(), c.name.value_or("PID 100") + " has exited.");
        }
    }
}

TEST_F(KillStudioIdentityTest, APauseByHandIsOnRecordUntilItIsResumedOrFails) {
    ProcessEntry editor = shown(100, "Editor");
    fake->nextSnapshot.processes = {editor};
    auto& model = make();
    using Entry = app::PausedProcessLedger::Entry;

    model.performAction(KillAction::suspend, editor, false);
    // On record before the signal is sent.
    EXPECT_EQ(fake->ledger.entries(), (std::vector<Entry>{{100, shownStart}}));
    executor.runUntilIdle();
    EXPECT_EQ(fake->ledger.entries(), (std::vector<Entry>{{100, shownStart}}));
    const auto onFile = app::PausedProcessLedger::decode(
        platform::files::read(fake->ledgerFolder.path() / std::string(app::PausedProcessLedger::fileName))
            .value_or(""));
    EXPECT_EQ(onFile, (std::vector<Entry>{{100, shownStart}}));

    model.performAction(KillAction::resume, editor, false);
    executor.runUntilIdle();
    EXPECT_TRUE(fake->ledger.entries().empty());

    // A pause that did not take leaves nothing on record.
    fake->actionResult.succeeded = false;
    fake->actionResult.requiresAdminPrivilege = true;
    model.performAction(KillAction::suspend, editor, false);
    executor.runUntilIdle();
    EXPECT_TRUE(fake->ledger.entries().empty());
}

} // namespace
} // namespace zorv
