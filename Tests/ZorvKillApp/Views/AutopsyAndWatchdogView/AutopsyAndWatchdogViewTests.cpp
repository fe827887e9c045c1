#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/MouseClicks.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/AutopsyAndWatchdogView.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/CrashRawReportSheet.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/ThermalRadarCard.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <algorithm>

#include <gtest/gtest.h>

namespace zorv {
namespace {

using app::AutopsyAndWatchdogView;

class AutopsyAndWatchdogViewTest : public testing::StudioViewModelFixture {
protected:
    AutopsyAndWatchdogViewTest() {
        zorv::testing::qtTestApplication();
        QCursor::setPos(QPoint(5000, 5000)); // off every window: the pointer is where a test puts it
    }

    int scans() const {
        return static_cast<int>(std::count_if(fake->journal.begin(), fake->journal.end(), [](const std::string& line) {
            return line.rfind("scanCrashReports", 0) == 0;
        }));
    }

    // The view model with two heavy processes, the encoder (60 % CPU) above the indexer (20 %).
    app::KillStudioViewModel& makeWithTwoConsumers() {
        const auto heavy = [](std::int32_t pid, std::string name, double cpu) {
            ProcessEntry entry = process(pid, std::move(name));
            entry.startTime = static_cast<std::uint64_t>(pid) * 7;
            entry.cpuPercent = cpu;
            return entry;
        };
        fake->nextSnapshot.processes = {heavy(2001, "encoder", 60), heavy(2002, "indexer", 20)};
        return make();
    }

    // Shows the screen in an active window; its thermal radar.
    static app::ThermalRadarCard* showRadar(AutopsyAndWatchdogView& view) {
        view.resize(900, 700);
        view.show();
        view.activateWindow();
        QApplication::processEvents();
        return view.findChild<app::ThermalRadarCard*>();
    }

    static CrashAutopsyReport report(std::string name, bool userOwned) {
        CrashAutopsyReport result;
        result.appName = name;
        result.fileName = name + ".ips";
        result.filePath = "/reports/" + result.fileName;
        result.isUserOwnedFile = userOwned;
        return result;
    }
};

TEST_F(AutopsyAndWatchdogViewTest, ComingIntoViewScansOnlyWhileThereAreNoReports) {
    auto& model = make();
    executor.runUntilIdle(); // the start-up scan found nothing
    const int atStart = scans();
    EXPECT_EQ(atStart, 1);
    {
        AutopsyAndWatchdogView view(model);
        view.show();
        // While the scan runs the Rescan label is a spinner, and a press still starts another scan.
        ASSERT_TRUE(model.isLoadingCrashReports());
        EXPECT_NE(view.findChild<QWidget*>("crashSpinner"), nullptr);
        view.findChild<QAbstractButton*>("rescanCrashReports")->click();
        executor.runUntilIdle();
        EXPECT_EQ(scans(), atStart + 2);
        EXPECT_EQ(view.findChild<QWidget*>("crashSpinner"), nullptr);
        view.hide();
        view.show(); // the last scan found nothing: another one
        executor.runUntilIdle();
        EXPECT_EQ(scans(), atStart + 3);
    }
    fake->crashReports = {report("Editor", true)};
    model.refreshCrashReports();
    executor.runUntilIdle();
    const int withReports = scans();
    AutopsyAndWatchdogView view(model);
    view.show();
    executor.runUntilIdle();
    EXPECT_EQ(scans(), withReports);
}

TEST_F(AutopsyAndWatchdogViewTest, TrashIsOfferedOnlyForTheUsersReports) {
    fake->crashReports = {report("Mine", true), report("System", false), report("AlsoMine", true)};
    auto& model = make();
    model.refreshCrashReports();
    executor.runUntilIdle();
    AutopsyAndWatchdogView view(model);
    EXPECT_EQ(view.findChildren<QWidget*>("crashRow").size(), 3);
    EXPECT_EQ(view.findChildren<QAbstractButton*>("inspectReport").size(), 3);
    EXPECT_EQ(view.findChildren<QAbstractButton*>("revealReport").size(), 3);
    const auto trash = view.findChildren<QAbstractButton*>("trashReport");
    ASSERT_EQ(trash.size(), 2);

    trash.at(1)->click();
    EXPECT_EQ(fake->trashedReports, std::vector<std::string>{"/reports/AlsoMine.ips"});
    EXPECT_EQ(view.findChildren<QWidget*>("crashRow").size(), 2);
}

TEST_F(AutopsyAndWatchdogViewTest, TheSheetFollowsTheInspectedReportAndEveryDismissalClearsIt) {
    fake->crashReports = {report("Editor", true)};
    auto& model = make();
    model.refreshCrashReports();
    executor.runUntilIdle();
    AutopsyAndWatchdogView view(model);
    view.show();
    auto* sheet = view.rawReportSheet();
    EXPECT_FALSE(sheet->isVisible());

    std::vector<app::KillStudioProperty> cleared;
    QObject::connect(&model, &app::KillStudioViewModel::propertyChanged, &view, [&](app::KillStudioProperty p) {
        if (p == app::KillStudioProperty::inspectedCrashContent || p == app::KillStudioProperty::inspectedCrashTitle) {
            cleared.push_back(p);
        }
    });

    view.findChild<QAbstractButton*>("inspectReport")->click();
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->shownText().toStdString(), "preview of /reports/Editor.ips up to 48000");
    EXPECT_EQ(sheet->findChild<QLabel*>("sheetTitle")->text().toStdString(), "Editor \u2014 Editor.ips");
    // Copy puts exactly the shown text on the clipboard.
    sheet->findChild<QAbstractButton*>("copyReport")->click();
    EXPECT_EQ(fake->desktopFake.copied.back(), "preview of /reports/Editor.ips up to 48000");

    cleared.clear();
    sheet->findChild<QAbstractButton*>("closeReport")->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(model.inspectedCrashContent());
    EXPECT_FALSE(model.inspectedCrashTitle());
    EXPECT_EQ(cleared, (std::vector{app::KillStudioProperty::inspectedCrashContent,
                                    app::KillStudioProperty::inspectedCrashTitle}));

    // An empty report still opens the sheet; Escape (any other dismissal) clears both fields too.
    model.inspectedCrashContent.set(std::string());
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->findChild<QLabel*>("sheetTitle")->text().toStdString(), "Crash Log");
    sheet->reject();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(model.inspectedCrashContent());
    EXPECT_FALSE(model.inspectedCrashTitle());

    // The same report opens again.
    view.findChild<QAbstractButton*>("inspectReport")->click();
    EXPECT_TRUE(sheet->isVisible());
}

TEST_F(AutopsyAndWatchdogViewTest, TheLeakCardComesWithTheFirstAlertAndRestartsByPid) {
    auto& model = make();
    AutopsyAndWatchdogView view(model);
    EXPECT_EQ(view.findChild<QWidget*>("memoryLeakCard"), nullptr);
    fake->nextLeakAlerts = {{77, MemoryLeakAlert{77, "grower", 0, 900'000'000, 400'000'000, 3.2, 300}}};
    model.refreshNow();
    executor.runUntilIdle();
    ASSERT_NE(view.findChild<QWidget*>("memoryLeakCard"), nullptr);
    view.findChild<QAbstractButton*>("restartLeaking")->click();
    executor.runUntilIdle();
    ASSERT_FALSE(fake->actions.empty());
    EXPECT_EQ(fake->actions.back(), std::make_pair(KillAction::killAndRelaunch, 77));
}

// A refresh updates the thermal radar's rows in place: a consumer keeps its row widget (moved, with
// its new figure) while it stays among the top consumers, so a row menu opened before the refresh is
// still open after it; even when its process leaves the list the menu stays until it is closed.
TEST_F(AutopsyAndWatchdogViewTest, ARowMenuOfTheThermalRadarSurvivesPublishes) {
    auto& model = makeWithTwoConsumers();
    AutopsyAndWatchdogView view(model);
    app::ThermalRadarCard* radar = showRadar(view);
    ASSERT_NE(radar, nullptr);
    ASSERT_EQ(radar->consumerRows().size(), 2u);
    const QPointer<QWidget> encoderRow = radar->consumerRows()[0];
    const QPointer<QMenu> menu = radar->makeConsumerMenu(0);
    menu->popup(view.mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(menu->isVisible());

    const auto hasLabel = [](QWidget* row, const char* text) {
        const auto labels = row->findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [text](QLabel* label) { return label->text() == text; });
    };
    fake->nextSnapshot.processes[0].cpuPercent = 70;
    fake->nextSnapshot.processes[1].cpuPercent = 85;
    model.refreshNow();
    executor.runUntilIdle();
    QApplication::processEvents();
    ASSERT_FALSE(menu.isNull());
    EXPECT_TRUE(menu->isVisible());
    ASSERT_FALSE(encoderRow.isNull());
    ASSERT_EQ(radar->consumerRows().size(), 2u);
    EXPECT_EQ(radar->consumerRows()[1], encoderRow.data()); // moved below the indexer, not rebuilt
    EXPECT_TRUE(hasLabel(encoderRow, "70.0%"));

    // The encoder exits: its row goes, the menu opened from it stays.
    fake->nextSnapshot.processes.erase(fake->nextSnapshot.processes.begin());
    model.refreshNow();
    executor.runUntilIdle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(encoderRow.isNull());
    ASSERT_EQ(radar->consumerRows().size(), 1u);
    ASSERT_FALSE(menu.isNull());
    EXPECT_TRUE(menu->isVisible());
    menu->close();
}

// A radar row takes the keyboard; the Menu key and Shift+F10 open the menu of the row the keyboard is
// on, for its own process, and the keyboard stays on that row through a refresh that ranks it lower.
TEST_F(AutopsyAndWatchdogViewTest, TheMenuKeysOpenTheRadarRowMenuOfTheFocusedRowAcrossPublishes) {
    auto& model = makeWithTwoConsumers();
    AutopsyAndWatchdogView view(model);
    app::ThermalRadarCard* radar = showRadar(view);
    ASSERT_TRUE(radar != nullptr && radar->consumerRows().size() == 2u);
    QWidget* encoderRow = radar->consumerRows()[0];
    encoderRow->clearFocus(); // the window's activation may have given it the focus, with no ring
    encoderRow->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), encoderRow);

    fake->nextSnapshot.processes[0].cpuPercent = 30;
    fake->nextSnapshot.processes[1].cpuPercent = 85;
    model.refreshNow();
    executor.runUntilIdle();
    QApplication::processEvents();
    ASSERT_EQ(radar->consumerRows().size(), 2u);
    ASSERT_EQ(radar->consumerRows()[0], encoderRow); // held in its place under the keyboard
    EXPECT_EQ(QApplication::focusWidget(), encoderRow);

    const std::pair<int, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Menu, Qt::NoModifier},
                                                          {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& [key, modifiers] : keys) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        auto* freeze = menu->findChild<QAction*>("pause.circle.fill");
        ASSERT_NE(freeze, nullptr);
        fake->actions.clear();
        freeze->trigger();
        executor.runUntilIdle();
        EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::suspend, 2001}}));
        menu->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Any other key is the row's to ignore: no menu.
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QApplication::sendEvent(encoderRow, &f10);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The consumers keep their order while the pointer rests on them: refreshes that rank them anew, even
// between a press on row 1's Brake and its release, leave that row on the process it showed, and the
// press brakes that process. Once the pointer leaves, the fresh order applies; a Brake pressed just
// after its row moved does nothing, and acts on the process drawn there once the settle time passed.
TEST_F(AutopsyAndWatchdogViewTest, TheRadarHoldsItsOrderUnderThePointerAndItsButtonsActOnWhatWasShown) {
    auto& model = makeWithTwoConsumers();
    AutopsyAndWatchdogView view(model);
    app::ThermalRadarCard* radar = showRadar(view);
    ASSERT_TRUE(radar != nullptr && radar->consumerRows().size() == 2u);
    QWidget* rows = radar->consumerRows()[0]->parentWidget();
    const auto brakeOf = [radar](std::size_t row) {
        return radar->consumerRows()[row]->findChild<QAbstractButton*>("brakeConsumer");
    };
    const auto rankAnew = [&](double encoder, double indexer) {
        fake->nextSnapshot.processes[0].cpuPercent = encoder;
        fake->nextSnapshot.processes[1].cpuPercent = indexer;
        model.refreshNow();
        executor.runUntilIdle();
        for (int turn = 0; turn < 3; ++turn) {
            QApplication::processEvents();
        }
    };
    for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
    }
    executor.advance(app::screen::PressGuard::settleTime);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(rows, &enter);

    QAbstractButton* brake = brakeOf(0);
    const QPoint middle = brake->rect().center();
    rankAnew(30, 85);
    testing::mousePress(brake, middle);
    rankAnew(60, 20);
    rankAnew(10, 90);
    testing::mouseRelease(brakeOf(0), middle);
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions,
              (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::throttleLowPriority, 2001}}));

    // A process new to the top consumers waits for the hold to end: a row added below would push what
    // lies under the radar down beneath the pointer.
    const int heldHeight = radar->sizeHint().height();
    ProcessEntry newcomer = process(2003, "renderer");
    newcomer.startTime = 2003 * 7;
    newcomer.cpuPercent = 50;
    fake->nextSnapshot.processes.push_back(newcomer);
    rankAnew(10, 90);
    EXPECT_EQ(radar->consumerRows().size(), 2u);
    EXPECT_EQ(radar->sizeHint().height(), heldHeight);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(rows, &leave);
    for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
    }
    ASSERT_EQ(radar->consumerRows().size(), 3u);
    fake->actions.clear();
    testing::mouseClick(brakeOf(0), middle);
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
    executor.advance(app::screen::PressGuard::settleTime);
    testing::mouseClick(brakeOf(0), middle);
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions,
              (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::throttleLowPriority, 2002}}));
}

} // namespace
} // namespace zorv
