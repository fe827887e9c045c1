/*
 * Checks the analytics screen from both ends: what its widgets show for a given report, and which
 * calls reach a fake backend when it is clicked, typed into or driven by keys. Data goes from the
 * fake's report through the view model to the rows, cards and charts; input goes back through the
 * view model and lands in the fake's lists of requests and actions. Queued work waits for the
 * test's executor, so most steps run it until idle before they look. Each screen test calls make()
 * before it builds a screen, and a report meant for the first request is set before that. The last
 * test needs no widgets and checks the toolbar's placement arithmetic alone.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/KeyTaps.hpp"
#include "ZorvKillApp/Support/MouseClicks.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Support/UsageHistoryFixture.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessContextMenu.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsAppBreakdown.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsChartsRow.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsControls.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsKPIStrip.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsToolbar.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/ResourceAnalyticsView.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvChip.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"
#include "ZorvKit/UI/ZorvVirtualMemoryBadgeView.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace zorv {
namespace {

using app::AnalyticsRangePicker;
using app::ResourceAnalyticsView;

// Holds what the tests share: a fake already loaded with running processes and a ten-app report, a
// way to open the screen, and helpers that send raw input events. The view model is left to each
// test's make(), so a test can still change the fake first.
class ResourceAnalyticsViewTest : public testing::StudioViewModelFixture {
protected:
    ResourceAnalyticsViewTest() {
        // Qt needs its application object before the first widget is constructed, so this comes
        // ahead of everything else.
        zorv::testing::qtTestApplication();
        fake->nextSnapshot.processes = zorv::testing::fixtureRunningProcesses();
        fake->usageReport = zorv::testing::buildFixtureUsageReport(folder.path(), fake->clock, UsageTimeRange::last24h,
                                                                   UsageMetricFocus::cpu);
    }

    // The screen at a width, with the report it asked for on appearing published.
    std::unique_ptr<ResourceAnalyticsView> makeScreen(int width = 1260) {
        auto screen = std::make_unique<ResourceAnalyticsView>(*viewModel);
        // Whatever the constructor queued runs here, so the rows, cards and charts have their data
        // before the widget is sized and shown.
        executor.runUntilIdle();
        screen->resize(width, 900);
        screen->show();
        // Lets the pending show and layout events through; the tests read sizes and positions
        // straight after this.
        QApplication::processEvents();
        return screen;
    }

    // Sends a whole left click, press and then release, to one widget. sendEvent() delivers at
    // once, so the widget has handled both by the time this returns. The release names the left
    // button as its cause but reports no button as still held, as a real one does.
    static void release(QWidget* widget, QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

    // Sends one key press per character with key code 0, so the line edit goes by the event's text
    // and inserts it at the cursor. Text already in the field stays: typing "zzz" after "  BROW"
    // leaves "  BROWzzz".
    static void type(QLineEdit* field, const QString& text) {
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QApplication::sendEvent(field, &press);
        }
    }

    // Searches the whole tree below the parent by type and object name and gives null when nothing
    // matches. Callers use the result without a check, so an object name changed in the views has
    // to change here too.
    template <class T> static T* child(QWidget& parent, const char* name) { return parent.findChild<T*>(name); }
};

TEST_F(ResourceAnalyticsViewTest, AReportFromRecordedHistoryShowsRankedRowsAndBothCharts) {
    make();
    // Counted after make(), so a request the view model may have made on its own is not taken for
    // the screen's.
    const std::size_t before = fake->usageReportRequests.size();
    auto screen = makeScreen();
    ASSERT_EQ(fake->usageReportRequests.size(), before + 1); // asked once on appearing
    const ResourceUsageReport& report = viewModel->analyticsReport();
    ASSERT_FALSE(report.apps.empty());

    const auto& rows = screen->breakdown()->list()->rows();
    // Holds because the fixture's ten apps are under the list's limit of eighty rows; with more
    // apps the two sizes would differ.
    ASSERT_EQ(rows.size(), report.apps.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Ranks count from 1 while the index counts from 0, so row 0 shows "#1". Comparing the
        // keys at the same index also proves that the list keeps the report's order.
        EXPECT_EQ(rows[i].rankText, "#" + std::to_string(i + 1));
        EXPECT_EQ(rows[i].appKey, report.apps[i].appKey);
    }
    // The fixture's heaviest CPU users lead, and the compiler has exited.
    EXPECT_EQ(rows[0].name, "editor");
    const auto compiler = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.name == "cc1plus"; });
    ASSERT_NE(compiler, rows.end());
    EXPECT_FALSE(compiler->isRunning);
    EXPECT_EQ(screen->breakdown()->title()->text().toStdString(),
              "Application Volume & Percentage Breakdown (" + std::to_string(rows.size()) + ")");
    EXPECT_TRUE(screen->breakdown()->emptyState()->isHidden());

    EXPECT_EQ(screen->chartsRow()->hourlyBody()->points().size(), report.hourlyPoints.size());
    // Equal sizes would also hold for two empty series; this bound makes sure the fixture really
    // brings a chart's worth of points.
    EXPECT_GE(report.hourlyPoints.size(), 20u);
    const auto& slices = screen->chartsRow()->donutBody()->slices();
    ASSERT_EQ(slices.size(), 7u); // six apps and the rest of ten
    EXPECT_EQ(slices.back().name, "Other (4)");
    EXPECT_FALSE(screen->chartsRow()->isStacked());

    EXPECT_EQ(screen->kpiStrip()->bodies()[0]->card().headline, "editor");
    // An app that has exited can still head a card: cc1plus is marked as not running in the rows
    // above, yet it leads this one.
    EXPECT_EQ(screen->kpiStrip()->bodies()[2]->card().headline, "cc1plus");
}

TEST_F(ResourceAnalyticsViewTest, RangeAndFocusChoicesRebuildAndTheFilterNarrowsOnlyTheRows) {
    make();
    auto screen = makeScreen();
    const std::size_t before = fake->usageReportRequests.size();
    // Both are copies, not references, so they keep the values from before the filter for the
    // comparison further down.
    const auto kpis = screen->kpiStrip()->bodies()[0]->card();
    const auto slices = screen->chartsRow()->donutBody()->slices();

    auto* picker = child<AnalyticsRangePicker>(*screen, "analyticsRangePicker");
    // Seven eighths of the width is the middle of the last quarter: on a picker 240 wide that is x
    // = 210, halfway between 180 and 240. The point stays clear of the segment's edges whatever
    // the picker's width.
    release(picker, QPointF(picker->width() * 7 / 8.0, picker->height() / 2.0));
    EXPECT_EQ(viewModel->analyticsRange(), UsageTimeRange::kernelCumulative);
    // The fourth headline follows the chosen range before the rebuilt report arrives.
    EXPECT_EQ(screen->kpiStrip()->bodies()[3]->card().headline, "Active Kernel Totals");
    executor.runUntilIdle();
    ASSERT_EQ(fake->usageReportRequests.size(), before + 1);
    EXPECT_EQ(fake->usageReportRequests.back().first, UsageTimeRange::kernelCumulative);

    // Tapping the chip already active still rebuilds.
    child<ZorvChip>(*screen, "analyticsFocusChip-cpu")->click();
    child<ZorvChip>(*screen, "analyticsFocusChip-ram")->click();
    executor.runUntilIdle();
    // One request for the range and one for each chip. Both chips were clicked before the executor
    // ran, so this also shows that two waiting rebuilds are not merged into one; the picker's
    // request sits at index before, the chips' at before + 1 and before + 2.
    ASSERT_EQ(fake->usageReportRequests.size(), before + 3);
    EXPECT_EQ(fake->usageReportRequests[before + 1].second, UsageMetricFocus::cpu);
    EXPECT_EQ(fake->usageReportRequests[before + 2].second, UsageMetricFocus::ram);
    EXPECT_TRUE(child<ZorvChip>(*screen, "analyticsFocusChip-ram")->isActive());
    EXPECT_FALSE(child<ZorvChip>(*screen, "analyticsFocusChip-cpu")->isActive());

    // Goes back to the CPU focus, under which the cards and slices were copied, so that the
    // comparison below shows the filter's effect and not the focus's.
    child<ZorvChip>(*screen, "analyticsFocusChip-cpu")->click();
    executor.runUntilIdle();
    const std::size_t requests = fake->usageReportRequests.size();
    const std::size_t allRows = screen->breakdown()->list()->rows().size();
    // The query is stored exactly as typed, yet it finds "browser": leading spaces and letter case
    // do not count in the match.
    type(screen->toolbar()->filterField(), "  BROW");
    EXPECT_EQ(viewModel->analyticsSearchQuery(), "  BROW");
    // Gives a rebuild the chance to run if typing had queued one; without this the unchanged count
    // would prove little.
    executor.runUntilIdle();
    EXPECT_EQ(fake->usageReportRequests.size(), requests); // typing rebuilds nothing
    ASSERT_EQ(screen->breakdown()->list()->rows().size(), 1u);
    EXPECT_EQ(screen->breakdown()->list()->rows()[0].name, "browser");
    EXPECT_EQ(screen->breakdown()->title()->text().toStdString(), "Application Volume & Percentage Breakdown (1)");
    EXPECT_EQ(screen->kpiStrip()->bodies()[0]->card(), kpis);
    EXPECT_EQ(screen->chartsRow()->donutBody()->slices(), slices);

    // The field now holds "  BROWzzz", which matches no app, so the empty state takes the place of
    // the rows.
    type(screen->toolbar()->filterField(), "zzz");
    EXPECT_TRUE(screen->breakdown()->list()->rows().empty());
    EXPECT_FALSE(screen->breakdown()->emptyState()->isHidden());
    // Set from the view model's side this time. White space alone counts as no filter, so all rows
    // return, and the field takes over the text unchanged.
    viewModel->analyticsSearchQuery.set(" \n");
    EXPECT_EQ(screen->breakdown()->list()->rows().size(), allRows);
    EXPECT_EQ(screen->toolbar()->filterField()->text(), " \n");
}

TEST_F(ResourceAnalyticsViewTest, ExportWritesTheReportThroughTheSavePanelAndClearRebuildsWithItsToast) {
    make();
    auto screen = makeScreen();
    const auto target = folder / "export.csv";
    // The fake save panel answers with this path; an empty answer, used further down, stands for a
    // cancelled panel.
    fake->desktopFake.saveAnswer = target;
    // No executor run follows: the panel's answer, the written file and the toast are all in place
    // when click() returns.
    child<ZorvButton>(*screen, "analyticsExportButton")->click();
    ASSERT_EQ(fake->desktopFake.saveRequests.size(), 1u);
    EXPECT_EQ(fake->desktopFake.saveRequests[0].proposedName, "zorvkill-usage-last24h.csv");
    std::ifstream file(target);
    std::string header;
    std::getline(file, header);
    EXPECT_EQ(header, "app_name,bundle_id,file_path,running,cpu_share_pct,cpu_core_sec,avg_cpu_pct,peak_cpu_pct,"
                      "ram_share_pct,avg_ram_bytes,peak_ram_bytes,disk_share_pct,disk_read_bytes,disk_write_bytes,"
                      "energy_share_pct,energy_wakeups");
    std::string line;
    std::size_t lines = 0;
    // The header is already read, so this counts one line per app. A newline after the last line
    // adds nothing to the count, since getline() then finds no further text.
    while (std::getline(file, line)) {
        ++lines;
    }
    EXPECT_EQ(lines, viewModel->analyticsReport().apps.size());
    EXPECT_EQ(viewModel->toastMessage(), "Exported usage CSV to export.csv");

    // A cancelled panel writes nothing and says nothing.
    fake->desktopFake.saveAnswer.reset();
    // The toast of the first export is still set, so it is cleared here; otherwise the check below
    // would see that one.
    viewModel->toastMessage.set(std::nullopt);
    child<ZorvButton>(*screen, "analyticsExportButton")->click();
    EXPECT_FALSE(viewModel->toastMessage().has_value());

    // Clearing an emptied history still rebuilds and confirms, without asking first.
    const std::size_t requests = fake->usageReportRequests.size();
    // Served from the next rebuild on; the screen keeps its old rows until a click on Clear asks
    // for a new report.
    fake->usageReport = ResourceUsageReport{};
    auto* clear = child<ZorvButton>(*screen, "analyticsClearButton");
    EXPECT_EQ(clear->toolTip(), "Clear recorded 24h history");
    for (int time = 1; time <= 2; ++time) {
        clear->click();
        // The clear and its toast take effect within the click, so they are checked before the
        // executor runs; the rebuild is checked after it.
        EXPECT_EQ(fake->usageHistoryClears, time);
        EXPECT_EQ(viewModel->toastMessage(), "24-hour resource usage history cleared.");
        EXPECT_FALSE(viewModel->toastIsError());
        executor.runUntilIdle();
        EXPECT_EQ(fake->usageReportRequests.size(), requests + static_cast<std::size_t>(time));
    }
    EXPECT_TRUE(screen->breakdown()->list()->rows().empty());
    EXPECT_TRUE(screen->chartsRow()->donutBody()->slices().empty());
    // With no app to name, the card shows a dash for its headline.
    EXPECT_EQ(screen->kpiStrip()->bodies()[0]->card().headline, "—");
}

TEST_F(ResourceAnalyticsViewTest, RowsActThroughTheViewModel) {
    make();
    auto screen = makeScreen();
    auto* list = screen->breakdown()->list();
    const auto& rows = list->rows();
    // Gives the index of the row with this name, or rows.size() when there is none, which the
    // assertion on the compiler's row catches before the index is used.
    const auto row = [&rows](const std::string& name) {
        return static_cast<int>(
            std::find_if(rows.begin(), rows.end(), [&name](const auto& r) { return r.name == name; }) - rows.begin());
    };
    const int editor = row("editor");
    const int compiler = row("cc1plus");
    ASSERT_LT(compiler, static_cast<int>(rows.size()));

    EXPECT_TRUE(list->killButtonRect(compiler).isEmpty()); // exited: no Kill button
    const QRectF kill = list->killButtonRect(editor);
    ASSERT_FALSE(kill.isEmpty());
    // The rows are drawn first and the time advanced after, because a press counts only once the
    // rows have stood still for settleTime. The clock is the executor's, so nothing really waits.
    QApplication::processEvents();
    executor.advance(app::screen::PressGuard::settleTime); // the rows have stood still for a while
    // Like a push button: pressing the Kill button and leaving it, or releasing over it after a
    // press elsewhere (another row), does nothing.
    testing::mousePress(list, kill.center());
    testing::mouseRelease(list, list->rowRect(compiler).center());
    testing::mousePress(list, list->rowRect(compiler).center());
    testing::mouseRelease(list, kill.center());
    // Runs anything the two broken clicks might have queued, so that the empty list of actions
    // means something.
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
    release(list, kill.center());
    executor.runUntilIdle();
    ASSERT_EQ(fake->actions.size(), 1u);
    EXPECT_EQ(fake->actions[0], std::make_pair(KillAction::killTree, 4120));
    // The columns of rows with and without the button line up.
    EXPECT_EQ(list->killButtonRect(editor).width(), 48);

    // The menu has the screen as its parent and is also owned here. That works because it is
    // declared after the screen and so destroyed first, which takes it off its parent's list of
    // children before the parent goes.
    std::unique_ptr<QMenu> menu(list->makeContextMenu(editor, screen.get()));
    QStringList titles;
    for (QAction* action : menu->actions()) {
        // Separators keep their place in the list, so the indexes below count them: 3 is the
        // separator, 4 shows the file and 5 copies its path.
        titles << (action->isSeparator() ? "-" : action->text());
    }
    EXPECT_EQ(titles, QStringList({"Force Kill All editor Processes (1)", "Quit Gracefully (SIGTERM)",
                                   "Inspect Running Process", "-", "Show in File Manager", "Copy File Path"}));
    // Only the kill-all item is drawn as destructive.
    for (int i = 0; i < menu->actions().size(); ++i) {
        EXPECT_EQ(menu->actions()[i]->property(app::ProcessActionMenu::destructiveProperty).toBool(), i == 0) << i;
    }
    menu->actions()[1]->trigger();
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions.back(), std::make_pair(KillAction::gracefulQuit, 4120));
    // The fixture's desktop entries are not on this disk.
    menu->actions()[4]->trigger();
    EXPECT_EQ(viewModel->toastMessage(), "File not found on disk");
    EXPECT_TRUE(viewModel->toastIsError());
    menu->actions()[5]->trigger();
    EXPECT_EQ(fake->desktopFake.copied, std::vector<std::string>{"/usr/share/applications/editor.desktop"});
    menu->actions()[2]->trigger();
    EXPECT_EQ(viewModel->selectedPID(), 4120);

    // An exited app's kill-all finds nothing to act on.
    const std::size_t actions = fake->actions.size();
    std::unique_ptr<QMenu> exited(list->makeContextMenu(compiler, screen.get()));
    EXPECT_EQ(exited->actions().size(), 2); // reveal and copy only
    // The exited app's menu offers no kill, so the view model is called directly. The row's index
    // serves as the app's index because the rows follow the report's order and no filter is set.
    viewModel->killAllProcessesForAnalyticsApp(viewModel->analyticsReport().apps[static_cast<std::size_t>(compiler)],
                                               KillAction::killTree);
    EXPECT_EQ(fake->actions.size(), actions);
    EXPECT_EQ(viewModel->toastMessage(), "cc1plus is not currently running.");
}

// The keys walk the rows and act on the row the keyboard is on as its buttons and menu do: Enter shows
// a running app's process, Delete kills it (an exited app has nothing to kill), the Menu key and
// Shift+F10 open its menu; Space is not the list's.
TEST_F(ResourceAnalyticsViewTest, TheKeysWalkTheRowsAndActOnTheRowTheKeyboardIsOn) {
    make();
    auto screen = makeScreen();
    auto* list = screen->breakdown()->list();
    const auto& rows = list->rows();
    ASSERT_GT(rows.size(), 2u);
    // Returns what keyTap() reports for the key, which the last check uses to show that the list
    // leaves Space alone.
    const auto press = [list](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return testing::keyTap(list, key, modifiers);
    };
    press(Qt::Key_End);
    EXPECT_EQ(list->currentRow(), static_cast<int>(rows.size()) - 1);
    press(Qt::Key_Home);
    press(Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1);

    const auto rowOf = [&rows](const std::string& name) {
        return static_cast<int>(
            std::find_if(rows.begin(), rows.end(), [&name](const auto& r) { return r.name == name; }) - rows.begin());
    };
    list->setCurrentRow(rowOf("cc1plus"));
    press(Qt::Key_Delete);
    press(Qt::Key_Return);
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
    // The editor must not be selected yet, or the check after Return on its row would pass without
    // the key doing anything.
    EXPECT_NE(viewModel->selectedPID(), 4120);

    list->setCurrentRow(rowOf("editor"));
    press(Qt::Key_Return);
    EXPECT_EQ(viewModel->selectedPID(), 4120);
    // Unlike the mouse clicks, this needs no wait for the settle time: the key acts on the current
    // row, not on whatever lies under a pointer.
    press(Qt::Key_Delete);
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::killTree, 4120}}));
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)},
                                         std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        press(key, modifiers);
        // The key press has returned while the menu is still open, so the menu must be shown
        // without blocking; one run with exec() would hold the test inside press().
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->actions().front()->text(), "Force Kill All editor Processes (1)");
        menu->close();
        // A menu handed to deleteLater() goes when its DeferredDelete event is delivered. No event
        // loop is running here, so the event is sent by type, before the next round looks for its
        // own menu.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(press(Qt::Key_Space));
}

TEST_F(ResourceAnalyticsViewTest, AtMostEightyRowsWhileTheHeaderCountsEveryApp) {
    ResourceUsageReport many;
    for (int i = 0; i < 120; ++i) {
        AppUsageSummary summary;
        summary.appKey = "proc:app" + std::to_string(i);
        summary.displayName = "app" + std::to_string(i);
        many.apps.push_back(summary);
    }
    // Replaces the constructor's report before make(), so the first report the screen gets already
    // has 120 apps: the rows stop at rank 80 while the title counts them all.
    fake->usageReport = many;
    make();
    auto screen = makeScreen();
    const auto& rows = screen->breakdown()->list()->rows();
    ASSERT_EQ(rows.size(), 80u);
    EXPECT_EQ(rows.front().rankText, "#1");
    EXPECT_EQ(rows.back().rankText, "#80");
    EXPECT_EQ(screen->breakdown()->title()->text().toStdString(), "Application Volume & Percentage Breakdown (120)");
}

TEST_F(ResourceAnalyticsViewTest, NarrowWindowsWrapTheToolbarAndStackTheCharts) {
    make();
    auto screen = makeScreen(1260);
    EXPECT_FALSE(screen->toolbar()->showsTwoLines());
    // Taken before the resize, as the height to compare the wrapped toolbar with.
    const int oneLine = screen->toolbar()->height();
    screen->resize(680, 900);
    QApplication::processEvents();
    EXPECT_TRUE(screen->toolbar()->showsTwoLines());
    EXPECT_GT(screen->toolbar()->height(), oneLine);
    EXPECT_TRUE(screen->chartsRow()->isStacked());
    // The chips sit below the picker on the second line.
    auto* picker = child<AnalyticsRangePicker>(*screen, "analyticsRangePicker");
    auto* chip = child<ZorvChip>(*screen, "analyticsFocusChip-cpu");
    EXPECT_GT(chip->geometry().top(), picker->geometry().bottom());
}

TEST_F(ResourceAnalyticsViewTest, ALanguageChangeRedrawsTheToolbarTexts) {
    make();
    auto screen = makeScreen();
    // Neither the executor nor the event queue runs after this, so the existing widgets must take
    // their new texts within the call. The lookups below still work because object names do not
    // follow the language.
    viewModel->setLanguage(ZorvLanguage::tr);
    auto* energy = child<ZorvChip>(*screen, "analyticsFocusChip-energy");
    EXPECT_EQ(energy->text(), "Enerji");
    EXPECT_EQ(child<ZorvChip>(*screen, "analyticsFocusChip-disk")->text(), "Disk");
    EXPECT_EQ(screen->toolbar()->filterField()->placeholderText(), "Uygulama veya yol ara...");
    EXPECT_EQ(child<ZorvButton>(*screen, "analyticsClearButton")->toolTip(), "Kaydedilen 24 saatlik geçmişi sıfırla");
    EXPECT_EQ(child<ZorvButton>(*screen, "analyticsExportButton")->text(), "CSV");
    EXPECT_EQ(screen->kpiStrip()->bodies()[0]->card().title, "En Çok CPU Tüketen");
    EXPECT_EQ(screen->breakdown()->list()->rows()[0].killTitle, "Öldür");
}

TEST_F(ResourceAnalyticsViewTest, TheGaugeCardIsUpdatedInPlaceAndAPressHeldAcrossARefreshStillRuns) {
    // With the RAM app installed the card carries its buttons.
    const auto installed = platform::paths::home() / "Applications" / "ZorvRAM.app";
    // The folder is made before the view model and removed at the end of the test, so that other
    // tests do not find the app installed.
    std::filesystem::create_directories(installed);
    make();
    ZorvVirtualMemorySummary busy = viewModel->virtualMemorySummary();
    busy.isZorvRAMRunning = true;
    busy.swapTotalBytes = 4'000'000'000;
    busy.swapUsedBytes = 1'200'000'000;
    busy.frozenAppCount = 2;
    viewModel->virtualMemorySummary.set(busy);
    auto screen = makeScreen();
    screen->resize(1100, 800);
    screen->show();
    QApplication::processEvents();
    const auto card = [&screen] { return screen->findChild<ZorvVirtualMemoryGaugeCard*>(); };
    // A QPointer turns null when its object is destroyed. A plain pointer could not tell a kept
    // card from a new one built at the same address.
    QPointer<QObject> first = card();
    ASSERT_NE(first, nullptr);
    const auto buttons = first->findChildren<ZorvButton*>();
    ASSERT_EQ(buttons.size(), 3);
    // Searches the visible buttons afresh on each call and gives null when none has exactly this
    // title. The count is part of Thaw's title, so "Thaw (2)" is no longer found once the count
    // changes.
    const auto buttonTitled = [&first](const QString& title) -> ZorvButton* {
        for (ZorvButton* button : first->findChildren<ZorvButton*>()) {
            if (button->text() == title && button->isVisible()) {
                return button;
            }
        }
        return nullptr;
    };
    QPointer<ZorvButton> offload = buttonTitled("Smart Offload");
    QPointer<ZorvButton> thaw = buttonTitled("Thaw (2)");
    ASSERT_NE(offload, nullptr);
    ASSERT_NE(thaw, nullptr);
    int offloadClicks = 0;
    int thawClicks = 0;
    // The counters hang on these very button objects: a replacement with the same title would not
    // move them.
    QObject::connect(offload, &QAbstractButton::clicked, [&offloadClicks] { ++offloadClicks; });
    QObject::connect(thaw, &QAbstractButton::clicked, [&thawClicks] { ++thawClicks; });

    // The press begins, a refresh brings new figures (among them the count of frozen apps, which is in
    // Thaw's title), the press ends: on each button, the press runs its action once.
    ZorvVirtualMemorySummary busier = busy;
    int* const clicks[] = {&offloadClicks, &thawClicks};
    const QPointer<ZorvButton> pressed[] = {offload, thaw};
    for (int index = 0; index < 2; ++index) {
        ZorvButton* button = pressed[index];
        const QPoint centre = button->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        // Makes sure the button has taken the press before the refresh comes; otherwise the
        // release would not test a held press.
        ASSERT_TRUE(button->isDown());
        busier.swapUsedBytes += 4096;
        // Goes up once per round, from 2 to 3 while Smart Offload is held and to 4 while Thaw is,
        // which gives the title "Thaw (4)" checked below.
        busier.frozenAppCount += 1;
        viewModel->virtualMemorySummary.set(busier);
        QApplication::processEvents();
        // Carries out any deletion the refresh put off. Had it replaced the held button, the
        // QPointer would be null now, and the assertion would stop the test before the release
        // goes to a destroyed object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(pressed[index].isNull()) << index;
        QMouseEvent release(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &release);
        EXPECT_EQ(*clicks[index], 1) << index;
    }
    // Together with the count per button, this shows that neither press set off the other button's
    // action.
    EXPECT_EQ(offloadClicks + thawClicks, 2);
    EXPECT_EQ(buttonTitled("Thaw (4)"), thaw.data()); // retitled in place

    // Thaw goes while nothing is frozen and comes back as a button of its own; Smart Offload stays.
    busier.frozenAppCount = 0;
    viewModel->virtualMemorySummary.set(busier);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Null after the deferred deletions have run means that the button was destroyed, not just
    // hidden.
    EXPECT_TRUE(thaw.isNull());
    EXPECT_EQ(buttonTitled("Smart Offload"), offload.data());
    busier.frozenAppCount = 1;
    viewModel->virtualMemorySummary.set(busier);
    QApplication::processEvents();
    ASSERT_NE(buttonTitled("Thaw (1)"), nullptr);
    EXPECT_LT(buttonTitled("Smart Offload")->x(), buttonTitled("Thaw (1)")->x());
    EXPECT_LT(buttonTitled("Thaw (1)")->x(), buttonTitled("Disk Lab")->x()); // back in its place

    // One card for good: a new summary or language redraws its figures and texts in it.
    EXPECT_EQ(card(), first);
    viewModel->setLanguage(ZorvLanguage::tr);
    QApplication::processEvents();
    EXPECT_EQ(card(), first);
    const auto badges = first->findChildren<ZorvCapsuleLabel*>();
    EXPECT_TRUE(std::any_of(badges.begin(), badges.end(), [](const ZorvCapsuleLabel* badge) {
        return badge->text() == "AÇIK";
    })) << "the status badge follows the language";
    std::filesystem::remove_all(installed);
}

} // namespace
} // namespace zorv

TEST(AnalyticsToolbarPlacement, OneRowWhenItFitsElseTwoLinesWithWrappingChips) {
    const std::vector<QSizeF> chips(4, QSizeF(60, 22));
    const QSizeF picker(270, 26);
    const QSizeF actions(260, 28);
    // 16 + 270 + 10 + (240 + 15) + 10 + 4 + 10 + 260 + 16
    const auto wide = zorv::app::placeAnalyticsToolbar(851, picker, chips, actions, 55);
    EXPECT_FALSE(wide.twoLines);
    // The tallest item, the actions at 28, with 11 above and 11 below: 50.
    EXPECT_EQ(wide.height, 22 + 28);
    EXPECT_EQ(wide.chips[1].left(), 16 + 270 + 10 + 65);
    EXPECT_EQ(wide.actions.right(), 851 - 16);

    // One less than the sum is enough to bring the second line.
    const auto narrow = zorv::app::placeAnalyticsToolbar(850, picker, chips, actions, 55);
    EXPECT_TRUE(narrow.twoLines);
    EXPECT_EQ(narrow.chips[0].top(), 11 + 28 + 8);
    // Chips stand 6 apart on a line of their own, against 5 in the single row, where the second
    // one starts 65 after the first.
    EXPECT_EQ(narrow.chips[1].left(), 16 + 60 + 6);
    EXPECT_EQ(narrow.height, 11 + 28 + 8 + 22 + 11);

    // Too narrow for the group beside the picker: the filter gives up to its slack, then the chips wrap.
    const auto tight = zorv::app::placeAnalyticsToolbar(540, picker, chips, actions, 55);
    // The width leaves 540 - 16 - 270 - 24 - 16 = 214 for the group, where 24 is the 10 + 4 + 10
    // between the items in the sum above. That is 46 short of 260 and within the slack of 55.
    EXPECT_EQ(tight.actions.width(), 260 - 46);
    const auto tighter = zorv::app::placeAnalyticsToolbar(200, picker, chips, actions, 55);
    // Far more than 55 is lacking here, so the group stops at 260 - 55 = 205. Between margins of
    // 16 the chips have 168: two take 60 + 6 + 60 = 126, a third would need 192, so the fourth
    // stands on a lower line than the first.
    EXPECT_EQ(tighter.actions.width(), 260 - 55);
    EXPECT_GT(tighter.chips[3].top(), tighter.chips[0].top());
}
