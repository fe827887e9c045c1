#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/CountingInstruments.hpp"
#include "ZorvKillApp/Support/KeyTaps.hpp"
#include "ZorvKillApp/Support/MouseClicks.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/AutopsyAndWatchdogView.hpp"
#include "ZorvKillApp/Views/KillHistoryView/KillHistoryView.hpp"
#include "ZorvKillApp/Views/KillSettingsView/KillSettingsView.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/PortsAndLocksView.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/ResourceAnalyticsView.hpp"
#include "ZorvKillApp/Views/StartupManagerView/StartupManagerView.hpp"
#include "ZorvKillApp/Views/StudioShell/MainKillStudioView.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioAlerts.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioHeaderBar.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioHealthCards.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioNavButton.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioProcessWorkspace.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioSidebar.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioToastLayer.hpp"
#include "ZorvKillApp/Views/StudioWindow.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvIconButton.hpp"
#include "ZorvKit/Design/ZorvToastBanner.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"
#include "ZorvKit/UI/ZorvLanguagePicker.hpp"
#include "ZorvKit/UI/ZorvMenuMnemonics.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvVersionAndLogsView.hpp"
#include "ZorvKit/UI/ZorvVirtualMemoryBadgeView.hpp"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

// The toolkit's own entry for a key typed on the keyboard: the window system offers it to the shortcuts
// (menu mnemonics among them) before any widget sees it. Qt's test library types keys through it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace zorv {
namespace {

using app::KillSidebarTab;
using app::MainKillStudioView;

class MainKillStudioViewTest : public testing::StudioViewModelFixture {
protected:
    MainKillStudioViewTest() {
        zorv::testing::qtTestApplication();
        ProcessEntry app = process(500, "editor");
        app.startTime = 5000;
        app.userName = "ada";
        ProcessEntry frozen = process(501, "stuck", ProcessKind::regularApp, ProcessHealthState::notResponding);
        ProcessEntry fileManager = process(502, "nautilus", ProcessKind::backgroundDaemon);
        fake->nextSnapshot.processes = {app, frozen, fileManager};
        fake->nextSnapshot.problematicCount = 1;
        fake->nextSnapshot.accessibilityEnabled = true;
    }

    ~MainKillStudioViewTest() override {
        delete view;
        window.reset();
    }

    MainKillStudioView& open() {
        make();
        window = std::make_unique<app::StudioWindow>();
        view = new MainKillStudioView(*viewModel, window->headerBar(), app::StudioScreenFactory(), nullptr);
        window->setBody(view);
        window->show();
        QApplication::processEvents();
        return *view;
    }

    // Lets the event loop run: queued work, and the deletion of the widgets the view replaced.
    static void settle() {
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // A focus session and heat at `level`, so the header shows both their chips.
    void showFocusSessionAndHeat(ThermalLevel level) {
        ActiveFocusSession session;
        session.profileName = "Deep Work";
        viewModel->activeFocusSession.set(session);
        ThermalBatterySnapshot heat;
        heat.thermalLevel = level;
        viewModel->thermalBattery.set(heat);
    }

    std::unique_ptr<app::StudioWindow> window;
    MainKillStudioView* view = nullptr;
};

TEST_F(MainKillStudioViewTest, RoutesEveryTabAndKeepsOneScreenForTheThreeProcessTabs) {
    auto& studio = open();
    auto* processes = qobject_cast<app::StudioProcessWorkspace*>(studio.screen());
    ASSERT_NE(processes, nullptr); // the default tab lists the running apps
    viewModel->selectedTab.set(KillSidebarTab::frozenAndIssues);
    EXPECT_EQ(studio.screen(), processes);
    viewModel->selectedTab.set(KillSidebarTab::allProcesses);
    EXPECT_EQ(studio.screen(), processes);

    viewModel->selectedTab.set(KillSidebarTab::versionAndLogs);
    EXPECT_NE(qobject_cast<ZorvVersionAndLogsView*>(studio.screen()), nullptr);
    viewModel->selectedTab.set(KillSidebarTab::analytics24h);
    EXPECT_NE(qobject_cast<app::ResourceAnalyticsView*>(studio.screen()), nullptr);
    viewModel->selectedTab.set(KillSidebarTab::automationAndAutopsy);
    EXPECT_NE(dynamic_cast<app::AutopsyAndWatchdogView*>(studio.screen()), nullptr);
    viewModel->selectedTab.set(KillSidebarTab::startup);
    EXPECT_NE(qobject_cast<app::StartupManagerView*>(studio.screen()), nullptr);
    viewModel->selectedTab.set(KillSidebarTab::portsAndLocks);
    EXPECT_NE(qobject_cast<app::PortsAndLocksView*>(studio.screen()), nullptr);
    viewModel->selectedTab.set(KillSidebarTab::history);
    EXPECT_NE(dynamic_cast<app::KillHistoryView*>(studio.screen()), nullptr);
    viewModel->selectedTab.set(KillSidebarTab::settings);
    auto* settings = dynamic_cast<app::KillSettingsView*>(studio.screen());
    ASSERT_NE(settings, nullptr);
    viewModel->selectedTab.set(KillSidebarTab::settings);
    EXPECT_EQ(studio.screen(), settings); // the same tab again keeps its screen
    // Coming back to a process tab builds the list and inspector afresh.
    viewModel->selectedTab.set(KillSidebarTab::apps);
    EXPECT_NE(qobject_cast<app::StudioProcessWorkspace*>(studio.screen()), nullptr);

    // A screen made by another maker takes the tab's place.
    studio.screens().setMaker(KillSidebarTab::history, [](app::KillStudioViewModel&, QWidget* parent) {
        auto* screen = new QWidget(parent);
        screen->setObjectName("history screen");
        return screen;
    });
    viewModel->selectedTab.set(KillSidebarTab::history);
    EXPECT_EQ(studio.screen()->objectName(), "history screen");
}

TEST_F(MainKillStudioViewTest, SidebarButtonsSelectTabsAndBadgesFollowTheSnapshot) {
    auto& studio = open();
    const auto& buttons = studio.sidebar()->tabButtons();
    ASSERT_EQ(buttons.size(), 10u);
    buttons[static_cast<std::size_t>(KillSidebarTab::startup)]->click();
    EXPECT_EQ(viewModel->selectedTab(), KillSidebarTab::startup);
    EXPECT_TRUE(buttons[static_cast<std::size_t>(KillSidebarTab::startup)]->item().selected);
    EXPECT_FALSE(buttons[static_cast<std::size_t>(KillSidebarTab::apps)]->item().selected);

    const auto& frozen = buttons[static_cast<std::size_t>(KillSidebarTab::frozenAndIssues)]->item();
    EXPECT_EQ(frozen.badge, 1);
    EXPECT_EQ(buttons[static_cast<std::size_t>(KillSidebarTab::allProcesses)]->item().badge, 3);
    ProcessSnapshot snapshot = viewModel->snapshot();
    snapshot.problematicCount = 4;
    viewModel->snapshot.set(snapshot);
    EXPECT_EQ(buttons[static_cast<std::size_t>(KillSidebarTab::frozenAndIssues)]->item().badge, 4);

    viewModel->setLanguage(ZorvLanguage::tr);
    EXPECT_EQ(buttons[static_cast<std::size_t>(KillSidebarTab::settings)]->item().title, "Ayarlar & Sağ Tık");
}

// A refresh that moves a tab's count paints its badge again and leaves its title (measured in up to six
// sizes and shaped anew at each paint) alone while the title is set as before.
TEST(StudioNavButtonPaints, ACountThatLeavesTheTitleAsItWasRepaintsTheBadgeAlone) {
    zorv::testing::qtTestApplication();
    app::studioShell::SidebarTabItem item{
        KillSidebarTab::allProcesses, "list.bullet", "All Processes", 141, false, false};
    app::StudioNavButton button(item);
    button.resize(220, 36);
    button.show();
    for (int round = 0; round < 100 && button.paints() == 0; ++round) {
        QApplication::processEvents();
    }
    ASSERT_GT(button.paints(), 0) << "shown";
    // The window's first exposure may bring a second whole paint.
    QApplication::processEvents();
    QApplication::processEvents();
    struct Case {
        const char* change;
        std::function<void(app::studioShell::SidebarTabItem&)> apply;
        int paints;
        int titlePaints;
    };
    const std::vector<Case> cases{
        {"a count of as many digits", [](auto& tab) { tab.badge = 142; }, 1, 0},
        {"the same count", [](auto&) {}, 0, 0},
        {"a count of more digits, the title still whole in its narrower room", [](auto& tab) { tab.badge = 1420; }, 1,
         0},
        {"a danger badge (the symbol turns red)", [](auto& tab) { tab.badgeDanger = true; }, 1, 1},
        {"another title", [](auto& tab) { tab.title = "Tüm Süreçler"; }, 1, 1},
    };
    for (const Case& change : cases) {
        SCOPED_TRACE(change.change);
        const int paints = button.paints();
        const int titles = button.titlePaints();
        change.apply(item);
        button.setItem(item);
        QApplication::processEvents();
        EXPECT_EQ(button.paints() - paints, change.paints);
        EXPECT_EQ(button.titlePaints() - titles, change.titlePaints);
    }
    EXPECT_EQ(button.fittedTitle().text, "Tüm Süreçler") << "the kept fitting follows the title";
}

// Enter presses the sidebar tab that holds the keyboard, as Space does.
TEST_F(MainKillStudioViewTest, EnterAndSpacePressTheFocusedSidebarTab) {
    auto& studio = open();
    const auto& buttons = studio.sidebar()->tabButtons();
    struct Case {
        KillSidebarTab tab;
        int key;
    };
    for (const Case& c :
         {Case{KillSidebarTab::startup, Qt::Key_Return}, Case{KillSidebarTab::portsAndLocks, Qt::Key_Enter},
          Case{KillSidebarTab::settings, Qt::Key_Space}}) {
        auto* button = buttons[static_cast<std::size_t>(c.tab)];
        button->setFocus(Qt::TabFocusReason);
        testing::keyTap(button, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(viewModel->selectedTab(), c.tab) << c.key;
    }
    // With a modifier it is no press.
    auto* apps = buttons[static_cast<std::size_t>(KillSidebarTab::apps)];
    apps->setFocus(Qt::TabFocusReason);
    testing::keyTap(apps, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(viewModel->selectedTab(), KillSidebarTab::settings);
}

TEST_F(MainKillStudioViewTest, HiddenWindowHoldsNothingButTheAlertsAndIsBuiltAgainWhenShown) {
    auto& studio = open();
    ASSERT_TRUE(studio.isBuilt());
    viewModel->setStudioWindowVisible(false);
    EXPECT_FALSE(studio.isBuilt());
    EXPECT_EQ(studio.screen(), nullptr);
    EXPECT_EQ(studio.headerContent(), nullptr);
    EXPECT_FALSE(window->findChild<app::StudioSidebar*>()->isVisible()); // gone once the loop runs
    settle();
    EXPECT_EQ(window->findChild<app::StudioSidebar*>(), nullptr);

    // The alerts stay attached while hidden.
    setConfirmBeforeKill(true);
    viewModel->requestAction(KillAction::forceKill, viewModel->snapshot().processes.front());
    settle();
    EXPECT_NE(studio.alerts().confirmation(), nullptr);

    viewModel->selectedTab.set(KillSidebarTab::history);
    viewModel->setStudioWindowVisible(true);
    ASSERT_TRUE(studio.isBuilt());
    EXPECT_NE(dynamic_cast<app::KillHistoryView*>(studio.screen()), nullptr);
    EXPECT_NE(studio.headerContent(), nullptr);
}

// The offload banner would push the body down under a resting pointer: while the pointer is on the
// body it waits, and it comes once the pointer has left; the same for its going.
TEST_F(MainKillStudioViewTest, TheBannerWaitsForThePointerToLeaveTheBody) {
    auto& studio = open();
    QWidget* body = window->findChild<QWidget*>("studioBody");
    ASSERT_NE(body, nullptr);
    const auto bodyTop = [&] { return body->mapTo(window.get(), QPoint(0, 0)).y(); };
    const int top = bodyTop();
    const auto send = [body](QEvent::Type type) {
        QEvent event(type);
        QApplication::sendEvent(body, &event);
    };
    ZorvRAMLiveStatus offloading;
    offloading.offloadProgress = ZorvRAMOffloadLiveProgress{};
    offloading.offloadProgress->isRunning = true;

    send(QEvent::Enter);
    viewModel->suiteRAMStatus.set(offloading);
    settle();
    EXPECT_EQ(studio.offloadBanner(), nullptr);
    EXPECT_EQ(bodyTop(), top);
    send(QEvent::Leave);
    settle();
    ASSERT_NE(studio.offloadBanner(), nullptr);
    EXPECT_GT(bodyTop(), top);

    const int pushed = bodyTop();
    send(QEvent::Enter);
    viewModel->suiteRAMStatus.set(std::nullopt);
    settle();
    EXPECT_NE(studio.offloadBanner(), nullptr);
    EXPECT_EQ(bodyTop(), pushed);
    send(QEvent::Leave);
    settle();
    EXPECT_EQ(studio.offloadBanner(), nullptr);
    EXPECT_EQ(bodyTop(), top);
}

TEST_F(MainKillStudioViewTest, ConfirmationAlertKillsOnlyOnKillNowAndCancelOrEscapeClearIt) {
    auto& studio = open();
    setConfirmBeforeKill(true);
    const ProcessEntry target = viewModel->snapshot().processes.front();

    viewModel->requestAction(KillAction::forceKill, target);
    settle();
    QMessageBox* box = studio.alerts().confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Confirm Process Action");
    EXPECT_EQ(box->informativeText(), "Terminate editor (PID 500)? Unsaved changes in that app may be lost.");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_TRUE(fake->actions.empty());
    box->findChild<QPushButton*>("cancel")->click();
    settle();
    EXPECT_FALSE(viewModel->pendingConfirmation().has_value());
    EXPECT_EQ(studio.alerts().confirmation(), nullptr);
    EXPECT_TRUE(fake->actions.empty());

    viewModel->requestAction(KillAction::killTree, target);
    settle();
    box = studio.alerts().confirmation();
    ASSERT_NE(box, nullptr);
    box->reject(); // Escape or the window manager's close
    settle();
    EXPECT_FALSE(viewModel->pendingConfirmation().has_value());
    EXPECT_TRUE(fake->actions.empty());

    viewModel->requestAction(KillAction::killTree, target);
    settle();
    box = studio.alerts().confirmation();
    ASSERT_NE(box, nullptr);
    box->findChild<QPushButton*>("act")->click();
    executor.runUntilIdle();
    settle();
    ASSERT_EQ(fake->actions.size(), 1u);
    EXPECT_EQ(fake->actions.front(), std::make_pair(KillAction::killTree, 500));
    EXPECT_FALSE(fake->bypassFlags.front());
    EXPECT_EQ(studio.alerts().confirmation(), nullptr);
}

// Both alerts, in both languages, are wide enough for their title beside a title bar's buttons and
// wrap their message into a few lines that all show.
TEST_F(MainKillStudioViewTest, AlertsGiveTheirTitleAndMessageRoom) {
    auto& studio = open();
    setConfirmBeforeKill(true);
    const ProcessEntry target = viewModel->snapshot().processes.front();
    viewModel->requestAction(KillAction::forceKill, target);
    viewModel->pendingAdminEscalation.set(app::PendingProcessAction{target, KillAction::killTree});
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    for (const ZorvLanguage language : {ZorvLanguage::en, ZorvLanguage::tr}) {
        viewModel->setLanguage(language);
        settle();
        for (QMessageBox* box : {studio.alerts().confirmation(), studio.alerts().administrator()}) {
            ASSERT_NE(box, nullptr);
            SCOPED_TRACE(std::string(language.code()) + " " + box->objectName().toStdString());
            EXPECT_GE(box->width(), QFontMetrics(titleFont).horizontalAdvance(box->windowTitle()) + 140);
            auto* message = box->findChild<QLabel*>("qt_msgbox_informativelabel");
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->text(), box->informativeText());
            const int lineHeight = QFontMetrics(message->font()).lineSpacing();
            EXPECT_GE(message->height(), message->heightForWidth(message->width()));
            EXPECT_LE(message->heightForWidth(message->width()), 3 * lineHeight);
        }
    }
    viewModel->setLanguage(ZorvLanguage::en);
}

TEST_F(MainKillStudioViewTest, AdministratorAlertOffersTheAdministratorKill) {
    auto& studio = open();
    fake->actionResult.requiresAdminPrivilege = true;
    viewModel->performAction(KillAction::killTree, viewModel->snapshot().processes.front(), false);
    executor.runUntilIdle();
    settle();
    QMessageBox* box = studio.alerts().administrator();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->informativeText(), "editor (PID 500) is owned by 'ada'. Retry with administrator authorization?");
    fake->actionResult.requiresAdminPrivilege = false;
    box->findChild<QPushButton*>("act")->click();
    executor.runUntilIdle();
    settle();
    ASSERT_EQ(fake->actions.size(), 2u);
    EXPECT_EQ(fake->actions.back(), std::make_pair(KillAction::adminForceKill, 500));
    EXPECT_EQ(studio.alerts().administrator(), nullptr);
}

TEST_F(MainKillStudioViewTest, BothAlertsShowAMarkedUpProcessNameAndUserAsWritten) {
    auto& studio = open();
    setConfirmBeforeKill(true);
    ProcessEntry target = viewModel->snapshot().processes.front();
    target.name = "<a href='x'>x</a>";
    target.userName = "<b>root</b>";
    viewModel->requestAction(KillAction::forceKill, target);
    viewModel->pendingAdminEscalation.set(app::PendingProcessAction{target, KillAction::killTree});
    settle();
    const std::vector<std::pair<QMessageBox*, QString>> alerts{
        {studio.alerts().confirmation(),
         "Terminate <a href='x'>x</a> (PID 500)? Unsaved changes in that app may be lost."},
        {studio.alerts().administrator(),
         "<a href='x'>x</a> (PID 500) is owned by '<b>root</b>'. Retry with administrator authorization?"},
    };
    for (const auto& alert : alerts) {
        QMessageBox* box = alert.first;
        const QString& message = alert.second;
        ASSERT_NE(box, nullptr);
        SCOPED_TRACE(box->objectName().toStdString());
        // Every label of the box shows its text as written: no link, no formatting.
        const auto labels = box->findChildren<QLabel*>();
        const auto informative =
            std::find_if(labels.begin(), labels.end(), [&message](QLabel* label) { return label->text() == message; });
        ASSERT_NE(informative, labels.end());
        for (QLabel* label : labels) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
            EXPECT_FALSE(label->openExternalLinks());
        }
    }
    // Tooltips of outside text read back as the very characters.
    for (const QString& text : {QStringLiteral("<a href='x'>x</a>"), QStringLiteral("a & b\n<i>c</i>")}) {
        QTextDocument shown;
        shown.setHtml(plainToolTip(text));
        EXPECT_TRUE(Qt::mightBeRichText(plainToolTip(text)));
        EXPECT_EQ(shown.toPlainText(), text);
    }
}

// Names, users, paths and commands come from outside: on every screen, a label that shows one that
// reads like markup shows it as plain text, never as a link or formatting (the painted lists and the
// toast draw their text as it is).
TEST_F(MainKillStudioViewTest, EveryScreenShowsMarkedUpOutsideTextAsPlainText) {
    const std::string markup = "<a href='x'>x</a>";
    for (auto& entry : fake->nextSnapshot.processes) {
        entry.name = markup + entry.name;
        entry.userName = markup;
        entry.executablePath = "/opt/" + markup;
    }
    fake->ports = {ListeningPortEntry{500, markup, "/opt/" + markup, "TCP", 8080, "*", "*:8080", "LISTEN"}};
    StartupItem item;
    item.id = "item";
    item.displayName = markup;
    item.label = markup;
    item.executablePath = "/opt/" + markup;
    fake->startupItems = {item};
    auto& studio = open();
    viewModel->selectProcess(viewModel->snapshot().processes.front()); // the inspector names it too
    viewModel->showToast(markup + " has exited.", true);
    settle();
    int shown = 0;
    for (const KillSidebarTab tab : app::allKillSidebarTabs) {
        viewModel->selectedTab.set(tab);
        executor.runUntilIdle();
        settle();
        SCOPED_TRACE(std::string(rawValue(tab)));
        ASSERT_NE(studio.screen(), nullptr);
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->text().contains(QStringLiteral("<a href"))) {
                ++shown;
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
            }
        }
    }
    EXPECT_GT(shown, 0);
}

TEST_F(MainKillStudioViewTest, HeaderChipsAndActionsReachTheViewModel) {
    auto& studio = open();
    auto* header = studio.headerContent();
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->chips().size(), 1u);
    auto* troubled = qobject_cast<ZorvCapsuleLabel*>(header->chipWidget(0));
    ASSERT_NE(troubled, nullptr);
    EXPECT_EQ(troubled->text(), "1 Frozen / Troubled");
    emit troubled->clicked();
    EXPECT_EQ(viewModel->selectedTab(), KillSidebarTab::frozenAndIssues);
    emit qobject_cast<ZorvCapsuleLabel*>(header->versionBadge())->clicked();
    EXPECT_EQ(viewModel->selectedTab(), KillSidebarTab::versionAndLogs);
    EXPECT_TRUE(header->killFrozenButton().isVisibleTo(header));

    auto instruments = std::make_shared<testing::CountingInstruments>();
    viewModel->setInstruments(instruments);
    header->quickKillButton().click();
    EXPECT_EQ(instruments->panelShows, 1);
    EXPECT_EQ(header->targetButton().text(), "Target Window");
    header->targetButton().click();
    EXPECT_EQ(instruments->crosshairs, 1);
    EXPECT_EQ(header->targetButton().text(), "Cancel"); // while the crosshair is up

    header->killFrozenButton().click();
    executor.runUntilIdle();
    ASSERT_EQ(fake->actions.size(), 1u);
    EXPECT_EQ(fake->actions.front(), std::make_pair(KillAction::killTree, 501));
}

// A process flapping in and out of the troubled set brings Kill Frozen and the troubled chip at one
// refresh and takes them at the next. Nothing else in the header moves or is made anew: a click at
// Quick HUD's place opens the panel whether it starts before a refresh and ends after it or falls
// between two, and the chip holding the keyboard keeps it.
TEST_F(MainKillStudioViewTest, TheHeaderHoldsStillWhileTheTroubledSetFlaps) {
    auto& studio = open();
    showFocusSessionAndHeat(ThermalLevel::nominal);
    window->resize(app::StudioWindow::defaultSize);
    settle();
    auto* header = studio.headerContent();
    auto instruments = std::make_shared<testing::CountingInstruments>();
    viewModel->setInstruments(instruments);
    ASSERT_EQ(header->chips().size(), 2u); // troubled, focus
    ASSERT_TRUE(header->killFrozenButton().isVisible());
    const QPoint quickKillAt = header->quickKillButton().rect().center();
    const QPoint place = header->quickKillButton().mapTo(window.get(), quickKillAt);
    const QRect targetAt(header->targetButton().mapTo(window.get(), QPoint()), header->targetButton().size());
    QWidget* focusChip = header->chipWidget(1);
    window->activateWindow();
    focusChip->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), focusChip);

    const auto refreshWith = [&](bool troubled) {
        fake->nextSnapshot.processes[1].healthState =
            troubled ? ProcessHealthState::notResponding : ProcessHealthState::healthy;
        fake->nextSnapshot.problematicCount = troubled ? 1 : 0;
        fake->nextSnapshot.timestamp += std::chrono::seconds(2);
        viewModel->refreshNow();
        executor.runUntilIdle();
        settle();
    };
    int shows = 0;
    for (int pass = 0; pass < 6; ++pass) {
        SCOPED_TRACE(pass);
        const bool troubled = pass % 2 == 1;
        // Pressed before the refresh, released after it.
        executor.advance(std::chrono::seconds(1)); // the panel takes one toggle at a time
        QWidget* pressed = window->childAt(place);
        ASSERT_EQ(pressed, &header->quickKillButton());
        testing::mousePress(pressed, quickKillAt);
        refreshWith(troubled);
        testing::mouseRelease(pressed, quickKillAt);
        EXPECT_EQ(instruments->panelShows, ++shows);
        instruments->panelVisible = false; // the user closes it again
        EXPECT_EQ(header->killFrozenButton().isVisible(), troubled);

        // A whole click at the same place after the refresh.
        executor.advance(std::chrono::seconds(1));
        QWidget* under = window->childAt(place);
        EXPECT_EQ(under, &header->quickKillButton());
        testing::mouseClick(under, under->mapFrom(window.get(), place));
        EXPECT_EQ(instruments->panelShows, ++shows);
        instruments->panelVisible = false;
        EXPECT_EQ(QRect(header->targetButton().mapTo(window.get(), QPoint()), header->targetButton().size()), targetAt);

        // The chips that stay are the same widgets, and the keyboard stays where it was.
        ASSERT_EQ(header->chips().size(), troubled ? 2u : 1u);
        EXPECT_EQ(header->chipWidget(troubled ? 1 : 0), focusChip);
        EXPECT_EQ(QApplication::focusWidget(), focusChip);
    }
    EXPECT_TRUE(fake->actions.empty()); // nothing was killed
}

// A count that changes is written on the same chip; a focused control whose reason goes away hands
// the keyboard to its neighbour in the header row, never back to the start of the window.
TEST_F(MainKillStudioViewTest, TheKeyboardStaysInTheHeaderRowWhenAFocusedControlGoes) {
    auto& studio = open();
    showFocusSessionAndHeat(ThermalLevel::nominal);
    settle();
    auto* header = studio.headerContent();
    const auto refreshWith = [&](int troubled) {
        auto& processes = fake->nextSnapshot.processes;
        processes[0].healthState = troubled >= 2 ? ProcessHealthState::highLoad : ProcessHealthState::healthy;
        processes[1].healthState = troubled >= 1 ? ProcessHealthState::notResponding : ProcessHealthState::healthy;
        fake->nextSnapshot.problematicCount = troubled;
        fake->nextSnapshot.timestamp += std::chrono::seconds(2);
        viewModel->refreshNow();
        executor.runUntilIdle();
        settle();
    };
    window->activateWindow();
    QWidget* troubledChip = header->chipWidget(0);
    troubledChip->setFocus(Qt::TabFocusReason);
    refreshWith(2);
    ASSERT_EQ(header->chipWidget(0), troubledChip);
    EXPECT_EQ(qobject_cast<ZorvCapsuleLabel*>(troubledChip)->text(), "2 Frozen / Troubled");
    EXPECT_EQ(QApplication::focusWidget(), troubledChip);

    // The troubled chip goes: the focus chip after it takes the keyboard.
    QWidget* focusChip = header->chipWidget(1);
    refreshWith(0);
    EXPECT_EQ(QApplication::focusWidget(), focusChip);

    // The last chip goes: the first action shown takes it.
    viewModel->activeFocusSession.set(std::nullopt);
    settle();
    ASSERT_TRUE(header->chips().empty());
    EXPECT_EQ(QApplication::focusWidget(), &header->targetButton());

    // Kill Frozen goes while it holds the keyboard: Target Window, beside it, takes it.
    refreshWith(1);
    header->killFrozenButton().setFocus(Qt::TabFocusReason);
    refreshWith(0);
    EXPECT_FALSE(header->killFrozenButton().isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &header->targetButton());
}

TEST_F(MainKillStudioViewTest, ChoosingALanguageInTheHeaderChangesEveryTextOfTheWindowAndItsMenus) {
    auto& studio = open();
    auto* menuButton = qobject_cast<ZorvLanguageMenuButton*>(studio.headerContent()->languageMenu());
    ASSERT_NE(menuButton, nullptr);
    QAction* turkish = nullptr;
    for (QAction* action : menuButton->menu()->actions()) {
        if (action->text().contains(QString::fromUtf8("Türkçe"))) {
            turkish = action;
        }
    }
    ASSERT_NE(turkish, nullptr);
    turkish->trigger(); // the menu's own control is replaced: it must outlive its choice
    settle();
    EXPECT_EQ(viewModel->language(), ZorvLanguage::tr);
    EXPECT_EQ(studio.sidebar()->tabButtons().front()->item().title, "Donmuş & Hatalılar");
    EXPECT_EQ(studio.headerContent()->quickKillButton().text(), "Hızlı HUD");
    EXPECT_EQ(zorvPlainMenuTitle(window->menuBar()->actions().at(1)->text()), QString::fromUtf8("Düzen"));
    viewModel->setLanguage(ZorvLanguage::en);
    ZorvLanguage::setCurrent(ZorvLanguage::en); // the menu made Turkish the kit's language too
}

// Tab walks the header from the version badge through every chip and action in the order they are
// read, each a stop of its own (the chips' strip is none), also after a new language made the chips,
// the feedback button and the language menu anew.
TEST_F(MainKillStudioViewTest, TabVisitsEveryHeaderControlInOrder) {
    auto& studio = open();
    showFocusSessionAndHeat(ThermalLevel::critical);
    window->resize(880, 620);
    settle();
    auto* header = studio.headerContent();
    const auto within = [](QWidget* widget, const char* kind) {
        for (; widget != nullptr; widget = widget->parentWidget()) {
            if (widget->inherits(kind)) {
                return true;
            }
        }
        return false;
    };
    for (const ZorvLanguage language : {ZorvLanguage::en, ZorvLanguage::tr}) {
        viewModel->setLanguage(language);
        settle();
        SCOPED_TRACE(std::string(language.code()));
        ASSERT_EQ(header->chips().size(), 3u);
        std::vector<QWidget*> expected{header->versionBadge()};
        for (std::size_t i = 0; i < header->chips().size(); ++i) {
            expected.push_back(header->chipWidget(i));
        }
        for (QWidget* action : std::initializer_list<QWidget*>{&header->killFrozenButton(), &header->targetButton(),
                                                               &header->quickKillButton()}) {
            expected.push_back(action);
        }
        std::vector<QWidget*> visited;
        for (QWidget* next = header->versionBadge(); next != nullptr && visited.size() < expected.size() + 2;
             next = next->nextInFocusChain()) {
            if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus) &&
                header->isAncestorOf(next)) {
                visited.push_back(next);
            }
        }
        ASSERT_EQ(visited.size(), expected.size() + 2); // the feedback and language buttons close the row
        EXPECT_EQ(std::vector<QWidget*>(visited.begin(), visited.begin() + static_cast<long>(expected.size())),
                  expected);
        EXPECT_TRUE(within(visited[expected.size()], "zorv::ZorvFeedbackButton"));
        EXPECT_TRUE(within(visited[expected.size() + 1], "zorv::ZorvLanguageMenuButton"));
    }
    viewModel->setLanguage(ZorvLanguage::en);
}

// With all five chips at the default width, in both languages, every chip lies inside the header's
// strip where a click reaches it, and each is whole or shortened with "…" down to no less than its
// symbol and the ellipsis, never cut by a neighbour or the strip's edge.
TEST_F(MainKillStudioViewTest, EveryChipStaysWholeOrShortenedInsideTheHeaderAtTheDefaultWidth) {
    auto& studio = open();
    ZorvVirtualMemorySummary swap;
    swap.swapTotalBytes = 4'294'967'296;
    swap.swapUsedBytes = 612'000'000;
    viewModel->virtualMemorySummary.set(swap);
    ZorvPulseLiveStatus pulse;
    pulse.cpuTempCelsius = 61.5;
    pulse.systemWatts = 18.4;
    viewModel->suitePulseStatus.set(pulse);
    showFocusSessionAndHeat(ThermalLevel::serious);
    window->resize(app::StudioWindow::defaultSize);
    auto* header = studio.headerContent();
    for (const ZorvLanguage language : {ZorvLanguage::en, ZorvLanguage::tr}) {
        viewModel->setLanguage(language);
        settle();
        SCOPED_TRACE(std::string(language.code()));
        ASSERT_EQ(header->chips().size(), 5u);
        QWidget* strip = header->findChild<QWidget*>("studioHeaderChips");
        ASSERT_NE(strip, nullptr);
        int previousRight = -1;
        for (std::size_t i = 0; i < header->chips().size(); ++i) {
            QWidget* chip = header->chipWidget(i);
            ASSERT_TRUE(chip->isVisible()) << i;
            const QRect at(chip->mapTo(strip, QPoint(0, 0)), chip->size());
            EXPECT_TRUE(strip->rect().contains(at)) << i;
            EXPECT_GT(at.left(), previousRight) << i;
            previousRight = at.right();
            EXPECT_GE(chip->width(), chip->minimumSizeHint().width()) << i;
        }
    }
    viewModel->setLanguage(ZorvLanguage::en);
}

// Counts the layout requests a widget receives.
class LayoutRequests final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The memory figures behind the pill move at every refresh; the header row is laid out again only when
// what a chip shows changes.
TEST_F(MainKillStudioViewTest, MemoryFiguresThePillDoesNotShowLayOutNothing) {
    auto& studio = open();
    ZorvVirtualMemorySummary swap;
    swap.physicalTotalBytes = 8'000'000'000;
    swap.physicalUsedBytes = 3'000'000'000;
    swap.swapTotalBytes = 4'294'967'296;
    swap.swapUsedBytes = 612'000'000;
    viewModel->virtualMemorySummary.set(swap);
    window->resize(app::StudioWindow::defaultSize);
    settle();
    auto* header = studio.headerContent();
    ZorvVirtualMemoryHeaderPill* pill = nullptr;
    for (std::size_t i = 0; i < header->chips().size(); ++i) {
        pill = pill != nullptr ? pill : qobject_cast<ZorvVirtualMemoryHeaderPill*>(header->chipWidget(i));
    }
    ASSERT_NE(pill, nullptr);
    LayoutRequests requests;
    pill->parentWidget()->installEventFilter(&requests);
    const QString title = pill->capsule()->text();
    for (const std::int64_t used : {3'100'000'000LL, 2'900'000'000LL, 3'050'000'000LL}) {
        swap.physicalUsedBytes = used;
        viewModel->virtualMemorySummary.set(swap);
        settle();
        EXPECT_EQ(pill->capsule()->text(), title);
    }
    EXPECT_EQ(requests.count, 0);

    swap.swapUsedBytes = 1'900'000'000;
    viewModel->virtualMemorySummary.set(swap);
    settle();
    EXPECT_NE(pill->capsule()->text(), title);
    EXPECT_GT(requests.count, 0);
    EXPECT_GE(pill->width(), pill->minimumSizeHint().width());
}

// At the window's minimum width, in both languages, the narrow sidebar sets each of its ten titles
// whole (smaller or on two lines where it must), never shortened.
TEST_F(MainKillStudioViewTest, TheSidebarShowsEveryTitleWholeAtTheMinimumWidth) {
    fake->nextSnapshot.accessibilityEnabled = false; // the radar card takes its share of the column too
    auto& studio = open();
    window->resize(app::StudioWindow::minimumContentSize.width(), app::StudioWindow::defaultSize.height());
    for (const ZorvLanguage language : {ZorvLanguage::en, ZorvLanguage::tr}) {
        viewModel->setLanguage(language);
        for (const KillSidebarTab tab : {KillSidebarTab::apps, KillSidebarTab::portsAndLocks}) {
            viewModel->selectedTab.set(tab); // a selected title is set in the heavier weight
            settle();
            SCOPED_TRACE(std::string(language.code()) + " " + std::string(app::rawValue(tab)));
            ASSERT_EQ(studio.sidebar()->width(), 196);
            for (const auto* button : studio.sidebar()->tabButtons()) {
                EXPECT_EQ(button->fittedTitle().text, button->item().title);
                EXPECT_TRUE(button->toolTip().isEmpty());
            }
        }
    }
    // A window too short for two-line rows: a title that must give way ends with "…" and shows whole
    // on hover.
    window->resize(app::StudioWindow::minimumContentSize);
    settle();
    int shortened = 0;
    for (const auto* button : studio.sidebar()->tabButtons()) {
        const std::string shown = button->fittedTitle().text;
        if (shown != button->item().title) {
            ++shortened;
            EXPECT_TRUE(QString::fromStdString(shown).endsWith(QChar(0x2026))) << shown;
            EXPECT_EQ(button->toolTip().toStdString(), button->item().title);
        } else {
            EXPECT_TRUE(button->toolTip().isEmpty()) << shown;
        }
    }
    EXPECT_GT(shortened, 0)
        << "Turkish titles no longer give way in the shortest window; the case needs another fixture";
    viewModel->setLanguage(ZorvLanguage::en);
}

TEST_F(MainKillStudioViewTest, ChoosingATabNeverSetsItsTitleAgainInAnotherSizeOrOnMoreLines) {
    fake->nextSnapshot.accessibilityEnabled = false;
    auto& studio = open();
    for (const QSize size :
         {app::StudioWindow::minimumContentSize,
          QSize(app::StudioWindow::minimumContentSize.width(), app::StudioWindow::defaultSize.height()),
          app::StudioWindow::defaultSize}) {
        window->resize(size);
        for (const ZorvLanguage language : {ZorvLanguage::en, ZorvLanguage::tr}) {
            viewModel->setLanguage(language);
            viewModel->selectedTab.set(KillSidebarTab::versionAndLogs);
            settle();
            std::vector<app::FittedNavTitle> unselected;
            for (const auto* button : studio.sidebar()->tabButtons()) {
                unselected.push_back(button->fittedTitle());
            }
            for (std::size_t i = 0; i + 1 < unselected.size(); ++i) {
                viewModel->selectedTab.set(studio.sidebar()->tabButtons()[i]->item().tab);
                settle();
                const auto* chosen = studio.sidebar()->tabButtons()[i];
                EXPECT_EQ(chosen->fittedTitle(), unselected[i])
                    << language.code() << " " << size.width() << "×" << size.height() << " " << chosen->item().title;
            }
        }
    }
    viewModel->setLanguage(ZorvLanguage::en);
}

TEST_F(MainKillStudioViewTest, HealthCardPausesPollingAndRescuesTheFileManager) {
    auto& studio = open();
    auto& card = studio.sidebar()->healthCard();
    EXPECT_FALSE(studio.sidebar()->radarCard().isVisibleTo(studio.sidebar()));
    // A plain symbol button, named on hover; drawn symbols, never text standing in for them.
    auto* pause = qobject_cast<ZorvIconButton*>(card.pauseButton());
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->symbol(), "pause.fill");
    EXPECT_TRUE(pause->text().isEmpty());
    EXPECT_EQ(pause->toolTip().toStdString(), "Pause / resume auto refresh");
    EXPECT_EQ(pause->accessibleName(), pause->toolTip());
    pause->click();
    EXPECT_TRUE(viewModel->isPollingPaused());
    EXPECT_EQ(pause->symbol(), "play.fill");
    pause->click();
    EXPECT_FALSE(viewModel->isPollingPaused());
    EXPECT_EQ(pause->symbol(), "pause.fill");

    fake->shellRestart = {{}, true, "Restarted nautilus — the session started it again (PID 503)."};
    static_cast<QAbstractButton*>(card.fileManagerRescueButton())->click();
    executor.runUntilIdle();
    EXPECT_EQ(std::count(fake->journal.begin(), fake->journal.end(), "restartShellProcess 502"), 1);
    EXPECT_EQ(viewModel->toastMessage(), "Restarted nautilus — the session started it again (PID 503).");

    static_cast<QAbstractButton*>(card.panelRescueButton())->click();
    EXPECT_EQ(viewModel->toastMessage(), "No desktop panel runs in this session to restart (looked for plasmashell, "
                                         "xfce4-panel, mate-panel, lxqt-panel, lxpanel, budgie-panel, tint2).");
    EXPECT_TRUE(viewModel->toastIsError());
    EXPECT_EQ(std::count(fake->journal.begin(), fake->journal.end(), "restartShellProcess 502"), 1);
    EXPECT_TRUE(fake->actions.empty()); // no bare kill: the restart acts through the guarded path
}

// At the default and the minimum size, in both languages, the health card's buttons and figures stay
// readable: the two suite buttons name their apps whole or both drop the suite prefix (never two
// alike "Zor…"), the rescue buttons keep their restart mark, and sensor figures that do not fit end
// with "…" and show whole on hover.
TEST_F(MainKillStudioViewTest, HealthCardButtonsAndFiguresStayReadableAtBothSizes) {
    auto& studio = open();
    ZorvPulseLiveStatus pulse;
    pulse.cpuTempCelsius = 61.5;
    pulse.fanMaxRPM = 2400;
    pulse.systemWatts = 18.4;
    viewModel->suitePulseStatus.set(pulse);
    ZorvVirtualMemorySummary pooled; // a value too long for the sidebar at any size
    pooled.activeDiskPoolCount = 1;
    pooled.diskPoolVirtualBytes = 8'589'934'592;
    pooled.mountedRAMDiskCount = 1;
    pooled.ramDiskTotalBytes = 2'147'483'648;
    pooled.swapUsedBytes = 612'000'000;
    viewModel->virtualMemorySummary.set(pooled);
    auto& card = studio.sidebar()->healthCard();
    // Whole, or ending with "…" and whole in its tooltip.
    const auto readable = [](const ZorvElidedLabel& label) {
        if (!label.isElided()) {
            EXPECT_GE(label.width(), label.sizeHint().width());
            return;
        }
        EXPECT_TRUE(label.visibleLines().last().endsWith(QChar(0x2026)));
        EXPECT_EQ(label.toolTip(), plainToolTip(label.text()));
    };
    for (const ZorvLanguage language : {ZorvLanguage::en, ZorvLanguage::tr}) {
        viewModel->setLanguage(language);
        for (const QSize size : {app::StudioWindow::defaultSize, app::StudioWindow::minimumContentSize}) {
            window->resize(size);
            settle();
            card.grab(); // paints, as a shown window does
            const bool roomy = size == app::StudioWindow::defaultSize;
            SCOPED_TRACE(std::string(language.code()) + (roomy ? " default" : " minimum"));

            auto* ram = card.ramButton();
            auto* pulseButton = card.pulseButton();
            EXPECT_EQ(ram->isTitleShortened(), pulseButton->isTitleShortened());
            EXPECT_EQ(ram->isTitleShortened(), !roomy);
            EXPECT_NE(ram->shownTitle(), pulseButton->shownTitle());
            for (auto* button : {ram, pulseButton}) {
                EXPECT_FALSE(button->shownTitle().contains(QChar(0x2026))) << button->shownTitle().toStdString();
                EXPECT_EQ(button->toolTip(), button->isTitleShortened() ? button->title() : QString());
            }
            for (auto* button : {card.fileManagerRescueButton(), card.panelRescueButton()}) {
                EXPECT_TRUE(button->shownTitle().endsWith(QStringLiteral(" ↻"))) << button->shownTitle().toStdString();
                EXPECT_FALSE(button->toolTip().isEmpty());
            }

            ZorvElidedLabel* sensor = card.sensorValue();
            ASSERT_TRUE(sensor->isVisible());
            EXPECT_EQ(sensor->text(), "62°C · 2400 RPM · 18W");
            if (roomy) {
                EXPECT_FALSE(sensor->isElided());
            }
            readable(*sensor);
            auto* virtualValue = qobject_cast<ZorvElidedLabel*>(card.virtualMemoryValue());
            ASSERT_NE(virtualValue, nullptr);
            EXPECT_EQ(virtualValue->text().toStdString(), pooled.compactBadgeText());
            EXPECT_TRUE(virtualValue->isElided());
            readable(*virtualValue);
        }
    }
    viewModel->setLanguage(ZorvLanguage::en);
}

// A refresh announces the snapshot, the figures and the siblings one after another; the sidebar takes
// them in at once, and a new figure as wide as the last lays nothing out again.
TEST_F(MainKillStudioViewTest, ARefreshBringsTheSidebarUpToDateOnceAndFiguresNoWiderThanBeforeLayOutNothing) {
    auto& studio = open();
    settle();
    auto& sidebar = *studio.sidebar();
    auto& card = sidebar.healthCard();
    EXPECT_FALSE(card.ramButton()->isEnabled());

    fake->nextSnapshot.processes.push_back(process(503, "fresh"));
    fake->nextSnapshot.timestamp += std::chrono::seconds(2);
    fake->virtualMemorySummary.swapUsedBytes = 612'000'000;
    fake->installedSuiteApps = {ZorvSuiteApp::zorvRAM};
    const int refreshes = sidebar.refreshes();
    viewModel->refreshNow();
    executor.runUntilIdle();
    EXPECT_EQ(sidebar.refreshes() - refreshes, 1);
    EXPECT_EQ(sidebar.tabButtons()[static_cast<std::size_t>(KillSidebarTab::allProcesses)]->item().badge, 4);
    EXPECT_TRUE(card.ramButton()->isEnabled());
    EXPECT_FALSE(card.pulseButton()->isEnabled());
    EXPECT_EQ(card.virtualMemoryValue()->text().toStdString(), fake->virtualMemorySummary.compactBadgeText());
    // A change outside a refresh shows at once.
    viewModel->isPollingPaused.set(true);
    EXPECT_EQ(sidebar.refreshes() - refreshes, 2);
    viewModel->isPollingPaused.set(false);
    settle();

    QLabel* cpu = card.cpuLabel();
    LayoutRequests requests;
    cpu->parentWidget()->installEventFilter(&requests);
    struct Case {
        double percent;
        const char* shown;
        bool asWide; // no wider than a figure before
    };
    for (const Case& c : {Case{12, "CPU 12%", false}, Case{47, "CPU 47%", true}, Case{85, "CPU 85%", true},
                          Case{5, "CPU 5%", true}, Case{100, "CPU 100%", false}, Case{12, "CPU 12%", true}}) {
        SCOPED_TRACE(c.shown);
        ThermalBatterySnapshot heat;
        heat.cpuTotalPercent = c.percent;
        requests.count = 0;
        viewModel->thermalBattery.set(heat);
        settle();
        EXPECT_EQ(cpu->text(), c.shown);
        if (c.asWide) {
            EXPECT_EQ(requests.count, 0);
        }
        EXPECT_GE(cpu->width(), cpu->sizeHint().width()) << "whole";
        EXPECT_EQ(cpu->height(), cpu->sizeHint().height());
    }
    // The process count stays at the card's right edge as its width changes.
    QLabel* count = nullptr;
    for (QLabel* label : cpu->parentWidget()->findChildren<QLabel*>()) {
        if (label->text().endsWith(" procs")) {
            count = label;
        }
    }
    ASSERT_NE(count, nullptr);
    const int rightEdge = count->geometry().right();
    for (const std::size_t total : {10u, 9u, 120u, 4u}) {
        SCOPED_TRACE(total);
        ProcessSnapshot snapshot = viewModel->snapshot();
        snapshot.processes.resize(std::min<std::size_t>(total, snapshot.processes.size()));
        while (snapshot.processes.size() < total) {
            snapshot.processes.push_back(process(900 + static_cast<std::int32_t>(snapshot.processes.size()), "filler"));
        }
        viewModel->snapshot.set(snapshot);
        settle();
        EXPECT_EQ(count->text(), QString::number(total) + " procs");
        EXPECT_GE(count->width(), count->sizeHint().width()) << "whole";
        EXPECT_EQ(count->geometry().right(), rightEdge);
        // Drawn at that edge, whatever room the label keeps.
        EXPECT_TRUE(count->alignment().testFlag(Qt::AlignRight));
    }
}

TEST_F(MainKillStudioViewTest, ToastShowsTheMessageAndGoesWithIt) {
    auto& studio = open();
    ASSERT_NE(studio.toastLayer(), nullptr);
    EXPECT_EQ(studio.toastLayer()->banner(), nullptr);
    viewModel->showToast("Done", false);
    auto* banner = studio.toastLayer()->banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->message(), "Done");
    // It comes in from the bottom edge and rests 18 points above it, centred.
    const auto resting = [&] {
        const QPoint at = banner->mapTo(&studio, QPoint(0, 0));
        return at.y() + banner->height() == studio.height() - 18 &&
               std::abs(at.x() + banner->width() / 2 - studio.width() / 2) <= 1;
    };
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         !resting() && std::chrono::steady_clock::now() < deadline;) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(resting());
    viewModel->showToast("Failed", true);
    EXPECT_EQ(studio.toastLayer()->banner(), banner); // replaced in place
    EXPECT_TRUE(banner->isError());
    viewModel->toastMessage.set(std::nullopt);
    EXPECT_EQ(studio.toastLayer()->banner(), nullptr);
}

// A toast too long for one line wraps inside the window at both sizes, a path in it too; it never
// runs past the window's edge or below its bottom.
TEST_F(MainKillStudioViewTest, ALongToastWrapsInsideTheWindowAtBothSizes) {
    auto& studio = open();
    const std::string messages[] = {
        "Bu oturumda yeniden başlatılacak bir masaüstü paneli çalışmıyor (aranan: plasmashell, xfce4-panel, "
        "mate-panel, lxqt-panel, lxpanel, budgie-panel, tint2).",
        "Copied /usr/lib/x86_64-linux-gnu/libexec/org.example.AVeryLongHelperNameThatHasNoBlankAnywhereInIt/"
        "and-goes-on-well-past-the-width-of-the-smallest-window.desktop",
    };
    for (const QSize size : {app::StudioWindow::defaultSize, app::StudioWindow::minimumContentSize}) {
        window->resize(size);
        settle();
        for (const auto& message : messages) {
            SCOPED_TRACE(std::to_string(size.width()) + " " + message.substr(0, 12));
            viewModel->showToast(message, true);
            auto* banner = studio.toastLayer()->banner();
            ASSERT_NE(banner, nullptr);
            const auto rested = [&] {
                return banner->mapTo(&studio, QPoint(0, 0)).y() + banner->height() == studio.height() - 18;
            };
            for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                 !rested() && std::chrono::steady_clock::now() < deadline;) {
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            ASSERT_TRUE(rested());
            const QRect inWindow(banner->mapTo(window.get(), QPoint(0, 0)), banner->size());
            EXPECT_TRUE(window->rect().contains(inWindow));
            EXPECT_LE(studio.width(), window->width());
            EXPECT_GE(banner->height(), banner->heightForWidth(banner->width()));
            const QRectF text = banner->textRect(banner->width(), banner->height());
            EXPECT_LE(banner->messageSize(text.width()).width(), text.width());
            if (size == app::StudioWindow::minimumContentSize) {
                EXPECT_GT(banner->height(), banner->minimumSizeHint().height()); // on several lines
            }
        }
    }
}

TEST_F(MainKillStudioViewTest, AtTheDefaultSizeTheSidebarCardsKeepTheirHeight) {
    fake->nextSnapshot.accessibilityEnabled = false; // both cards
    auto& studio = open();
    window->resize(app::StudioWindow::defaultSize);
    settle();
    EXPECT_EQ(studio.sidebar()->width(), 236);
    for (QWidget* card :
         std::initializer_list<QWidget*>{&studio.sidebar()->radarCard(), &studio.sidebar()->healthCard()}) {
        ASSERT_TRUE(card->isVisible());
        EXPECT_GE(card->height(), card->sizeHint().height()) << card->objectName().toStdString();
    }
    window->resize(880, 620);
    settle();
    EXPECT_EQ(studio.sidebar()->width(), 196);
}

// The radar card's explanation shows whole while the sidebar has room for it, in both languages at the
// narrow sidebar too, and in a window too short for everything ends its last line with "…" rather than
// being cut off.
TEST_F(MainKillStudioViewTest, TheRadarExplanationShowsWholeOrEndsWithAnEllipsis) {
    fake->nextSnapshot.accessibilityEnabled = false;
    auto& studio = open();
    auto* explanation = studio.sidebar()->radarCard().findChild<ZorvElidedLabel*>();
    ASSERT_NE(explanation, nullptr);
    const qreal lineHeight = QFontMetricsF(explanation->font()).lineSpacing();
    for (const ZorvLanguage language : {ZorvLanguage::en, ZorvLanguage::tr}) {
        viewModel->setLanguage(language);
        for (const QSize size : {app::StudioWindow::defaultSize, QSize(880, 790)}) {
            window->resize(size);
            settle();
            SCOPED_TRACE(std::string(language.code()) + " " + std::to_string(size.width()));
            EXPECT_FALSE(explanation->isElided());
            EXPECT_GE(explanation->height() + 0.5, explanation->visibleLines().size() * lineHeight);
            EXPECT_GE(explanation->visibleLines().size(), 3);
        }
    }
    viewModel->setLanguage(ZorvLanguage::en);
    window->resize(880, 620);
    settle();
    const QStringList lines = explanation->visibleLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_GE(explanation->height() + 0.5, lines.size() * lineHeight);
    EXPECT_TRUE(explanation->isElided());
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    EXPECT_EQ(explanation->toolTip(), plainToolTip(explanation->text()));
}

// The window's style sheet (its glass scroll bars) must not give the search fields an opaque panel.
TEST_F(MainKillStudioViewTest, TheSearchFieldShowsTheGlassAndItsPlaceholderInsideTheWindow) {
    open();
    window->resize(app::StudioWindow::defaultSize);
    settle();
    auto* search = window->findChild<QLineEdit*>("processSearch");
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(search->isVisible());
    EXPECT_FALSE(search->placeholderText().isEmpty());
    const QImage picture = window->grab().toImage();
    const QPoint middle = search->mapTo(window.get(), QPoint(search->width() * 3 / 4, search->height() / 2));
    EXPECT_LT(picture.pixelColor(middle).lightness(), 128) << "the field is filled with a light panel";
}

// One key pressed or let go as the keyboard gives it: a press is offered to the shortcuts first (menu
// mnemonics among them), as the window system does, and reaches `target` only when none takes it.
void keyboardEvent(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
    const QString text = key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(key)).toLower() : QString();
    if (type == QEvent::KeyPress && qt_sendShortcutOverrideEvent(target, 0, key, modifiers, text)) {
        return;
    }
    QKeyEvent event(type, key, modifiers, text);
    QApplication::sendEvent(target, &event);
}

// Alt held down while `key` is typed, then let go; Alt alone when `key` is Alt.
void typeWithAlt(QWidget* target, int key) {
    keyboardEvent(target, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    if (key != Qt::Key_Alt) {
        keyboardEvent(target, QEvent::KeyPress, key, Qt::AltModifier);
        keyboardEvent(target, QEvent::KeyRelease, key, Qt::AltModifier);
    }
    keyboardEvent(target, QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
}

void typeKey(QWidget* target, int key) {
    keyboardEvent(target, QEvent::KeyPress, key, Qt::NoModifier);
    keyboardEvent(target, QEvent::KeyRelease, key, Qt::NoModifier);
}

// Alt with a title's underlined letter opens that menu and Alt alone marks the first title, in both
// languages, with the keys typed where the keyboard focus is. The menu opening must not set its title
// again: the bar would drop the menu it is opening (it did once any earlier window had set the titles).
TEST_F(MainKillStudioViewTest, AltWithAMenuLetterOpensItsMenuAndAltAloneMarksTheMenuBar) {
    open();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    settle();
    ASSERT_TRUE(window->isActiveWindow());
    QMenuBar* bar = window->menuBar();
    const auto menuTitled = [bar](const QString& title) -> QMenu* {
        for (QAction* top : bar->actions()) {
            if (zorvPlainMenuTitle(top->text()) == title) {
                return top->menu();
            }
        }
        return nullptr;
    };
    const auto keyTarget = [this] {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus : static_cast<QWidget*>(window.get());
    };
    struct Case {
        ZorvLanguage language;
        Qt::Key key;
        const char* menu;
    };
    for (const Case& row : {Case{ZorvLanguage::en, Qt::Key_E, "Edit"}, Case{ZorvLanguage::en, Qt::Key_W, "Window"},
                            Case{ZorvLanguage::tr, Qt::Key_D, "Düzen"}, Case{ZorvLanguage::tr, Qt::Key_P, "Pencere"}}) {
        viewModel->setLanguage(row.language);
        ZorvLanguage::setCurrent(row.language);
        settle();
        SCOPED_TRACE(row.menu);
        QMenu* menu = menuTitled(QString::fromUtf8(row.menu));
        ASSERT_NE(menu, nullptr);
        typeWithAlt(keyTarget(), row.key);
        settle();
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(bar->activeAction(), menu->menuAction());
        if (QWidget* popup = QApplication::activePopupWidget()) {
            typeKey(popup, Qt::Key_Escape);
        }
        settle();
        EXPECT_FALSE(menu->isVisible());
        if (bar->activeAction() != nullptr) {
            typeKey(bar, Qt::Key_Escape);
            settle();
        }
    }

    // Alt pressed and let go on its own: the bar's first title is marked, drawn so, and Escape leaves it.
    const QRect firstTitle = bar->actionGeometry(bar->actions().front());
    const QImage unmarked = bar->grab(firstTitle).toImage();
    typeWithAlt(keyTarget(), Qt::Key_Alt);
    settle();
    EXPECT_EQ(bar->activeAction(), bar->actions().front());
    EXPECT_NE(bar->grab(firstTitle).toImage(), unmarked) << "the marked title looks as before";
    typeKey(bar, Qt::Key_Escape);
    settle();
    EXPECT_EQ(bar->activeAction(), nullptr);
    viewModel->setLanguage(ZorvLanguage::en);
    ZorvLanguage::setCurrent(ZorvLanguage::en);
}

} // namespace
} // namespace zorv
