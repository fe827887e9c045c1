/*
 * Pins down the values the studio shell shows: sidebar badges and colours, rounded figures, sensor
 * and memory texts, the menu bar label, alert wording and the choice of process to restart. The
 * first tests feed plain structs to free functions and compare what comes back, mostly through
 * tables of cases. The StudioShellChips tests go through a live view model instead: they fill the
 * fake snapshot, build the model, set its properties and then ask for counts, chips or the health
 * card. Those results are plain values, so they are fetched again after each change.
 */
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioShellPresenter.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace zorv {
namespace {

namespace shell = app::studioShell;
using app::KillSidebarTab;

// Uses the enumerator's number as the index, so it holds only while sidebarTabs returns its items
// in enum order. at() throws on a list that is too short. The result refers into the given vector,
// which must therefore outlive it; callers keep the list in a local.
const shell::SidebarTabItem& itemFor(const std::vector<shell::SidebarTabItem>& items, KillSidebarTab tab) {
    return items.at(static_cast<std::size_t>(tab));
}

// Shows that the danger flag and the symbol's colour are separate. The issues tab is flagged as
// danger even with a badge of 0, but its symbol turns to the danger colour only once there is
// something to count.
TEST(StudioShellPresenter, SidebarBadgesTheirDangerAndSymbolColours) {
    struct Case {
        shell::SidebarCounts counts;
        KillSidebarTab tab;
        std::int64_t badge;
        bool danger;
        ZorvColor symbol; // with `apps` selected
    };
    // Expected for the selected tab alone; the cases below all run with `apps` selected, so just
    // that row uses it.
    const ZorvColor accent = ZorvProductPalette::deepCrimson.accentColor();
    shell::SidebarCounts troubled;
    troubled.problematic = 3;
    shell::SidebarCounts crashesOnly;
    crashesOnly.crashReports = 2;
    // Starts from the two crash reports, so the badge is the sum 2 + 1 = 3. The reports alone
    // leave the badge calm; it is the leak alert that turns it to danger.
    shell::SidebarCounts crashesAndLeak = crashesOnly;
    crashesAndLeak.leakAlerts = 1;
    // Each count differs from the others, so a badge wired to the wrong field fails instead of
    // matching by chance.
    shell::SidebarCounts lists;
    lists.runningApps = 4;
    lists.processes = 120;
    lists.trackedApps = 7;
    lists.enabledStartup = 5;
    lists.listeningPorts = 6;
    lists.logEntries = 9;
    const std::vector<Case> cases = {
        {{}, KillSidebarTab::frozenAndIssues, 0, true, ZorvGlassTokens::textSecondary},
        {troubled, KillSidebarTab::frozenAndIssues, 3, true, ZorvGlassTokens::danger},
        {crashesOnly, KillSidebarTab::automationAndAutopsy, 2, false, ZorvGlassTokens::textSecondary},
        {crashesAndLeak, KillSidebarTab::automationAndAutopsy, 3, true, ZorvGlassTokens::danger},
        {lists, KillSidebarTab::apps, 4, false, accent},
        {lists, KillSidebarTab::allProcesses, 120, false, ZorvGlassTokens::textSecondary},
        {lists, KillSidebarTab::analytics24h, 7, false, ZorvGlassTokens::textSecondary},
        {lists, KillSidebarTab::startup, 5, false, ZorvGlassTokens::textSecondary},
        {lists, KillSidebarTab::portsAndLocks, 6, false, ZorvGlassTokens::textSecondary},
        {lists, KillSidebarTab::history, 9, false, ZorvGlassTokens::textSecondary},
        {lists, KillSidebarTab::settings, 0, false, ZorvGlassTokens::textSecondary},
        {lists, KillSidebarTab::versionAndLogs, 0, false, ZorvGlassTokens::textSecondary},
    };
    for (const Case& c : cases) {
        const auto items = shell::sidebarTabs(c.counts, KillSidebarTab::apps, ZorvLanguage::en);
        // Fatal on purpose: a wrong number of tabs would make the lookup by index below
        // meaningless.
        ASSERT_EQ(items.size(), 10u);
        const auto& item = itemFor(items, c.tab);
        EXPECT_EQ(item.badge, c.badge) << app::rawValue(c.tab);
        EXPECT_EQ(item.badgeDanger, c.danger) << app::rawValue(c.tab);
        EXPECT_EQ(shell::sidebarSymbolColour(item), c.symbol) << app::rawValue(c.tab);
    }
}

// Goes through every tab as the selected one with two problems present. When the issues tab itself
// is selected, its symbol must still have the danger colour and not the accent, so danger outranks
// selection.
TEST(StudioShellPresenter, ExactlyOneTabIsSelectedAndADangerBadgeKeepsItsColourWhenSelected) {
    shell::SidebarCounts counts;
    counts.problematic = 2;
    for (KillSidebarTab selected : app::allKillSidebarTabs) {
        const auto items = shell::sidebarTabs(counts, selected, ZorvLanguage::tr);
        // Counting the flags catches a second selected item, which the check on the chosen tab
        // alone would let through.
        int selectedCount = 0;
        for (const auto& item : items) {
            selectedCount += item.selected ? 1 : 0;
        }
        EXPECT_EQ(selectedCount, 1);
        EXPECT_TRUE(itemFor(items, selected).selected);
        EXPECT_EQ(shell::sidebarSymbolColour(itemFor(items, KillSidebarTab::frozenAndIssues)), ZorvGlassTokens::danger);
    }
    const auto turkish = shell::sidebarTabs(counts, KillSidebarTab::apps, ZorvLanguage::tr);
    EXPECT_EQ(itemFor(turkish, KillSidebarTab::history).title, "Geçmiş & Koruma");
    EXPECT_EQ(itemFor(turkish, KillSidebarTab::analytics24h).title, "24s CPU / RAM");
}

// The switch is inclusive: 1060 already gets the wide sidebar of 236, while 1059 gets 196. The
// other two values are the studio window's minimum width, 880, and its opening width, 1260.
TEST(StudioShellPresenter, SidebarWidthSwitchesAt1060) {
    EXPECT_EQ(shell::sidebarWidth(1060), 236);
    EXPECT_EQ(shell::sidebarWidth(1059), 196);
    EXPECT_EQ(shell::sidebarWidth(880), 196);
    EXPECT_EQ(shell::sidebarWidth(1260), 236);
}

// The result is an optional, so a figure without a meaningful integer is left out and not shown as
// 0. Zero itself is a real figure and stays. 1e19 is finite but above the largest signed 64-bit
// integer, about 9.22e18.
TEST(StudioShellPresenter, FiguresRoundHalvesAwayFromZeroAndLeaveOutWhatCannotBeRounded) {
    EXPECT_EQ(shell::roundedFigure(12.5), 13);
    EXPECT_EQ(shell::roundedFigure(-12.5), -13);
    EXPECT_EQ(shell::roundedFigure(0), 0);
    EXPECT_EQ(shell::roundedFigure(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(shell::roundedFigure(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(shell::roundedFigure(1e19), std::nullopt);
}

TEST(StudioShellPresenter, SensorTexts) {
    struct Case {
        // An empty optional means the sensor gave no reading, which is not the same as a reading
        // of 0.
        std::optional<double> cpu, soc, gpu, watts;
        std::optional<std::int64_t> fan;
        std::optional<std::string> header;
        std::string figures;
    };
    // Follows the rounding of halves away from zero: 61.5 gives 62, 18.4 gives 18 and 7.5 gives 8.
    // In the last row a NaN temperature counts as missing, so the header has no text although 3 W
    // is known, and the figures show the power alone.
    const std::vector<Case> cases = {
        {61.5, {}, {}, 18.4, {}, "62°C · 18W", "62°C · 18W"},
        {61.5, {}, {}, {}, {}, "62°C", "62°C"},
        {{}, {}, {}, {}, 2400, std::nullopt, "2400 RPM"},
        {{}, 48.2, 70.0, {}, 1800, "48°C", "48°C · 1800 RPM"},
        {{}, {}, 54.5, 7.5, {}, "55°C · 8W", "55°C · 8W"},
        {{}, {}, {}, {}, {}, std::nullopt, ""},
        {std::numeric_limits<double>::quiet_NaN(), {}, {}, 3.0, {}, std::nullopt, "3W"},
    };
    for (const Case& c : cases) {
        ZorvPulseLiveStatus status;
        status.cpuTempCelsius = c.cpu;
        status.socTempCelsius = c.soc;
        status.gpuTempCelsius = c.gpu;
        status.systemWatts = c.watts;
        status.fanMaxRPM = c.fan;
        // An empty optional, not an empty string, is expected where there is no temperature. The
        // figures text doubles as the row's label in a failure.
        EXPECT_EQ(shell::headerTemperatureText(status), c.header) << c.figures;
        EXPECT_EQ(shell::sensorFigures(status), c.figures);
    }
}

// Three states build on one another by copying, so each adds a single condition: swap present but
// unused, one byte of swap used, then a disk pool as well.
TEST(StudioShellPresenter, VirtualMemoryValueAndColour) {
    ZorvVirtualMemorySummary idle;
    // A swap area that exists but holds nothing still counts as standby; what matters is the used
    // bytes.
    idle.swapTotalBytes = 2'000'000'000;
    EXPECT_EQ(shell::virtualMemoryValue(idle, ZorvLanguage::en), "Standby (0 B)");
    EXPECT_EQ(shell::virtualMemoryValue(idle, ZorvLanguage::tr), "Boşta (0 B)");
    EXPECT_EQ(shell::virtualMemoryColour(idle), ZorvGlassTokens::textMuted);

    ZorvVirtualMemorySummary swapping = idle;
    swapping.swapUsedBytes = 1;
    // Compared with the summary's own badge text, so this checks which text is chosen and leaves
    // its format open.
    EXPECT_EQ(shell::virtualMemoryValue(swapping, ZorvLanguage::en), swapping.compactBadgeText());
    EXPECT_EQ(shell::virtualMemoryColour(swapping), ZorvGlassTokens::accentCyan);

    // Still has the used swap byte from the copy, so the violet shows that an active pool takes
    // precedence over plain swapping.
    ZorvVirtualMemorySummary pooled = swapping;
    pooled.activeDiskPoolCount = 1;
    pooled.diskPoolVirtualBytes = 8'000'000'000;
    EXPECT_EQ(shell::virtualMemoryValue(pooled, ZorvLanguage::en), pooled.compactBadgeText());
    EXPECT_EQ(shell::virtualMemoryColour(pooled), ZorvGlassTokens::accentViolet);
}

// An empty badge means the count is switched off, while 0 means it is on with nothing to report.
// Both give the plain symbol and the telemetry; a count above 0 replaces both symbol and text.
TEST(StudioShellPresenter, MenuBarLabel) {
    struct Case {
        std::optional<std::int64_t> badge;
        std::string telemetry;
        std::string symbol, text;
    };
    const std::vector<Case> cases = {
        {3, "13%·50%", "exclamationmark.octagon.fill", "3"}, // problems hide the telemetry
        {0, "13%·50%", "xmark.octagon.fill", "13%·50%"},
        {std::nullopt, "", "xmark.octagon.fill", ""}, // badge off, problems or not
        {std::nullopt, "100%·0%", "xmark.octagon.fill", "100%·0%"},
        {0, "", "xmark.octagon.fill", ""},
    };
    for (const Case& c : cases) {
        const auto label = shell::menuBarLabel(c.badge, c.telemetry);
        EXPECT_EQ(label.symbol, c.symbol) << c.text;
        EXPECT_EQ(label.text, c.text);
        // value_or(0) folds a badge that is off into the same expectation as a count of zero.
        EXPECT_EQ(label.isProblemCount, c.badge.value_or(0) > 0);
    }
}

// The same pending action is passed to the confirmation and the administrator alert. Their Turkish
// cancel titles must stay different words, and both messages carry the name and PID so the user
// can tell which process is meant.
TEST(StudioShellPresenter, AlertTextsNameTheProcessAndTheCancelTitlesDiffer) {
    app::PendingProcessAction pending;
    pending.process.name = "editor";
    pending.process.pid = 4120;
    pending.process.userName = "root";
    pending.action = KillAction::throttleLowPriority;
    const auto confirm = shell::confirmationAlert(pending, ZorvLanguage::en);
    EXPECT_EQ(confirm.title, "Confirm Process Action");
    EXPECT_EQ(confirm.message, "Terminate editor (PID 4120)? Unsaved changes in that app may be lost.");
    EXPECT_EQ(confirm.confirmTitle, "Kill Now");
    const auto confirmTR = shell::confirmationAlert(pending, ZorvLanguage::tr);
    EXPECT_EQ(confirmTR.message, "editor (PID 4120) sonlandırılsın mı? Kaydedilmemiş veriler kaybolabilir.");
    EXPECT_EQ(confirmTR.cancelTitle, "İptal");
    const auto adminTR = shell::administratorAlert(pending, ZorvLanguage::tr);
    EXPECT_EQ(adminTR.cancelTitle, "Vazgeç");
    EXPECT_EQ(adminTR.confirmTitle, "Yönetici Yetkisiyle Öldür");
    EXPECT_EQ(shell::administratorAlert(pending, ZorvLanguage::en).message,
              "editor (PID 4120) is owned by 'root'. Retry with administrator authorization?");

    // The sidebar's restart of the file manager or the panel asks about the restart, not a kill.
    pending.process.name = "pcmanfm";
    pending.action = KillAction::gracefulQuit;
    // This flag changes the wording of message and confirm button. The entry is reused from above,
    // which is why the PID is still 4120.
    pending.restartsShellProcess = true;
    const auto restart = shell::confirmationAlert(pending, ZorvLanguage::en);
    EXPECT_EQ(restart.message, "Restart pcmanfm (PID 4120)? It is asked to quit first; work in progress in it, such "
                               "as a file copy, may be lost.");
    EXPECT_EQ(restart.confirmTitle, "Restart Now");
    const auto restartTR = shell::confirmationAlert(pending, ZorvLanguage::tr);
    EXPECT_EQ(restartTR.message, "pcmanfm (PID 4120) yeniden başlatılsın mı? Önce kapanması istenir; içinde süren "
                                 "işler, örneğin bir dosya kopyalama, kaybolabilir.");
    EXPECT_EQ(restartTR.confirmTitle, "Şimdi Yeniden Başlat");
    EXPECT_EQ(restartTR.cancelTitle, "İptal");
}

// The decimals argument affects the CPU share only: 12.46 becomes 12 with none and 12.5 with one,
// while the memory stays at 1.5 MB. Megabytes are decimal here, 1,500,000 bytes / 1,000,000. Both
// figures come from the process tree's totals.
TEST(StudioShellPresenter, FiguresLineIsLocaleFreeWithTheAskedDecimals) {
    ProcessEntry process;
    process.pid = 77;
    process.treeCPUPercent = 12.46;
    process.treeMemoryBytes = 1'500'000;
    EXPECT_EQ(shell::processFiguresLine(process, 0), "PID 77 • 12% CPU • 1.5 MB");
    EXPECT_EQ(shell::processFiguresLine(process, 1), "PID 77 • 12.5% CPU • 1.5 MB");
}

TEST(StudioShellPresenter, RescuePicksTheRunningFileManagerOrPanelAndNeverTheWholeShell) {
    ProcessSnapshot snapshot;
    // This local has the same name as the namespace alias, yet shell:: below still finds the
    // namespace, because a lookup before :: ignores variables.
    ProcessEntry shell;
    shell.name = "gnome-shell";
    ProcessEntry files;
    // Capitalised, while the candidate is listed as thunar: matching ignores case, and the result
    // keeps the process's own spelling.
    files.name = "Thunar";
    ProcessEntry panel;
    panel.name = "xfce4-panel";
    snapshot.processes = {shell, files, panel};
    EXPECT_EQ(shell::rescueProcessName(shell::RescueTarget::fileManager, snapshot), "Thunar");
    EXPECT_EQ(shell::rescueProcessName(shell::RescueTarget::panel, snapshot), "xfce4-panel");
    // A file manager with a window goes by its desktop entry's name: found by its task or executable.
    ProcessEntry named;
    // The match comes from the task name, but the name handed back is the displayed one, "Files"
    // and not "nautilus".
    named.name = "Files";
    named.taskName = "nautilus";
    ProcessEntry byExecutable;
    byExecutable.name = "Panel";
    // Matches through the last part of the path, lxpanel.
    byExecutable.executablePath = "/usr/bin/lxpanel";
    snapshot.processes = {shell, named, byExecutable};
    EXPECT_EQ(shell::rescueProcessName(shell::RescueTarget::fileManager, snapshot), "Files");
    EXPECT_EQ(shell::rescueProcessName(shell::RescueTarget::panel, snapshot), "Panel");
    // None runs: nothing is named, and the toast says what was looked for instead of naming one.
    snapshot.processes = {shell};
    // With gnome-shell alone running there must be no answer, since ending it would take the whole
    // desktop shell along.
    EXPECT_EQ(shell::rescueProcessName(shell::RescueTarget::fileManager, snapshot), std::nullopt);
    EXPECT_EQ(shell::rescueProcessName(shell::RescueTarget::panel, snapshot), std::nullopt);
    EXPECT_EQ(shell::rescueNotRunningMessage(shell::RescueTarget::fileManager, ZorvLanguage::en),
              "No file manager runs in this session to restart (looked for nautilus, nemo, caja, thunar, pcmanfm, "
              "pcmanfm-qt, dolphin).");
    EXPECT_EQ(shell::rescueNotRunningMessage(shell::RescueTarget::panel, ZorvLanguage::tr),
              "Bu oturumda yeniden başlatılacak bir masaüstü paneli çalışmıyor (aranan: plasmashell, xfce4-panel, "
              "mate-panel, lxqt-panel, lxpanel, budgie-panel, tint2).");
    // Checks the candidate lists themselves, so adding gnome-shell to either one fails here
    // whatever a snapshot holds.
    for (auto target : {shell::RescueTarget::fileManager, shell::RescueTarget::panel}) {
        for (const auto& name : shell::rescueCandidates(target)) {
            EXPECT_NE(name, "gnome-shell");
        }
    }
}

// An empty subclass gives these tests a suite name of their own while keeping the fixture's
// helpers `fake`, `process` and `make`.
class StudioShellChips : public testing::StudioViewModelFixture {};

// Of the four processes the background daemon is left out, so three remain: the app itself, the
// regular app and the menu bar agent.
TEST_F(StudioShellChips, TheRunningAppsBadgeCountsWhatItsListShows) {
    ProcessEntry self = process(1, "ZorvKill");
    self.isOwnProcess = true;
    // Filled before make(), because the model's list is read right after it is built, with no
    // refresh in between.
    fake->nextSnapshot.processes = {self, process(2, "Editor"), process(3, "Tray", ProcessKind::menuBarAgent),
                                    process(4, "daemon", ProcessKind::backgroundDaemon)};
    auto& model = make();
    model.selectedTab.set(KillSidebarTab::apps);
    // The list shows this app's own window too, and so does its badge.
    EXPECT_EQ(model.filteredProcesses().size(), 3u);
    EXPECT_EQ(shell::sidebarCounts(model).runningApps, 3);
    // A search narrows the list shown, not the tab's count.
    model.searchQuery.set("edit");
    // Only "Editor" matches "edit", regardless of case.
    EXPECT_EQ(model.filteredProcesses().size(), 1u);
    EXPECT_EQ(shell::sidebarCounts(model).runningApps, 3);
}

// Works in two rounds. The first sets two real conditions and two that fall just short, giving two
// chips; the second raises the latter and starts a focus session, giving five. The indexes also
// fix the order: trouble, virtual memory, temperature, focus, heat.
TEST_F(StudioShellChips, AppearOnlyUnderTheirConditions) {
    auto& model = make();
    EXPECT_TRUE(shell::headerChips(model).empty());
    EXPECT_FALSE(shell::showsKillFrozen(model));

    ProcessSnapshot snapshot = model.snapshot();
    // Deliberately differs from the single process listed below: the chip's "2" shows that its
    // number comes from this count and not from the list.
    snapshot.problematicCount = 2;
    snapshot.processes = {process(10, "frozen", ProcessKind::regularApp, ProcessHealthState::notResponding)};
    model.snapshot.set(snapshot);
    ZorvVirtualMemorySummary summary;
    summary.swapUsedBytes = 1;
    model.virtualMemorySummary.set(summary);
    // Power without a temperature gives no header text and therefore no chip.
    ZorvPulseLiveStatus noTemperature;
    noTemperature.systemWatts = 10;
    model.suitePulseStatus.set(noTemperature);
    ThermalBatterySnapshot thermal;
    // A fair level is not yet enough for the heat chip; serious, set further down, is.
    thermal.thermalLevel = ThermalLevel::fair;
    model.thermalBattery.set(thermal);

    auto chips = shell::headerChips(model);
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0].kind, shell::HeaderChipKind::troubled);
    EXPECT_EQ(chips[0].text, "2 Frozen / Troubled");
    EXPECT_EQ(chips[1].kind, shell::HeaderChipKind::virtualMemory);
    EXPECT_TRUE(shell::showsKillFrozen(model));

    ZorvPulseLiveStatus warm;
    warm.cpuTempCelsius = 61.5;
    model.suitePulseStatus.set(warm);
    // A default session will do, since the chip depends on there being one and not on its
    // contents.
    model.activeFocusSession.set(ActiveFocusSession{});
    thermal.thermalLevel = ThermalLevel::serious;
    model.thermalBattery.set(thermal);
    model.setLanguage(ZorvLanguage::tr);
    chips = shell::headerChips(model);
    ASSERT_EQ(chips.size(), 5u);
    EXPECT_EQ(chips[0].text, "2 Donmuş / Sorunlu");
    EXPECT_EQ(chips[2].text, "62°C");
    EXPECT_EQ(chips[3].text, "Odak AÇIK • Geri Yükle");
    EXPECT_EQ(chips[4].text, "Yüksek Isı");
}

TEST_F(StudioShellChips, HealthCardFigures) {
    fake->nextSnapshot.processes = {process(1, "a"), process(2, "b")};
    fake->nextSnapshot.usedMemoryBytes = 8'000'000'000;
    fake->nextSnapshot.totalMemoryBytes = 16'000'000'000;
    auto& model = make();
    ThermalBatterySnapshot thermal;
    thermal.cpuTotalPercent = 12.5;
    model.thermalBattery.set(thermal);
    auto card = shell::healthCard(model);
    EXPECT_EQ(card.cpuText, "CPU 13%");
    EXPECT_EQ(card.processCountText, "2 procs");
    EXPECT_EQ(card.memoryText, "8.00 GB / 16.00 GB");
    EXPECT_FALSE(card.sensorText.has_value());
    model.setLanguage(ZorvLanguage::tr);
    // An idle processor is a valid reading and must appear as 0%, not vanish like a missing one.
    thermal.cpuTotalPercent = 0;
    model.thermalBattery.set(thermal);
    card = shell::healthCard(model);
    EXPECT_EQ(card.cpuText, "CPU 0%");
    EXPECT_EQ(card.processCountText, "2 süreç");
}

} // namespace
} // namespace zorv
