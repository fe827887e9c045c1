/*
 * Drives the real studio window, its menus and its floating panels on a virtual X display, where
 * painting mistakes and window manager hints can be observed. The fixture skips the tests when
 * there is no such display; otherwise it fills a fake snapshot and diverts Qt's messages into a
 * list. The first test opens one surface after another, letting the event loop turn each time, and
 * finally expects that list to be empty. The second asks the X server which states the floating
 * panel's window has.
 */
#include "ZorvKillApp/Support/MouseClicks.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Support/VirtualDisplay.hpp"
#include "ZorvKillApp/Views/MenuBar/MenuBarKillPopoverView.hpp"
#include "ZorvKillApp/Views/QuickKill/FloatingQuickKillHUDView.hpp"
#include "ZorvKillApp/Views/StudioShell/MainKillStudioView.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioCommandMenu.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioHeaderBar.hpp"
#include "ZorvKillApp/Views/StudioWindow.hpp"
#include "ZorvKit/UI/ZorvAppMenuController.hpp"
#include "ZorvKit/UI/ZorvFloatingPanel.hpp"
#include "ZorvKit/UI/ZorvLanguagePicker.hpp"

#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace zorv {
namespace {

// Qt's complaints about painting, collected while the test runs: a widget painted by two painters at
// once shows black or nothing on a real display.
std::vector<std::string>& paintWarnings() {
    // Shared through a function because Qt's message handler is a plain function pointer and
    // cannot carry a reference to the fixture.
    static std::vector<std::string> warnings;
    return warnings;
}

// Recognises painting complaints by their wording. While it is installed, other messages are
// neither kept nor passed on to the earlier handler.
void recordPaintWarning(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.contains(QLatin1String("QPainter")) || message.contains(QLatin1String("paint device"))) {
        paintWarnings().push_back(message.toStdString());
    }
}

// Lets the display paint what was shown: a few turns of the loop with short pauses.
void letItPaint() {
    // Sleeps at least 90 ms in all, 6 × 15. Several turns are needed because painting one thing
    // can queue further events, and the pauses give the X server time to answer.
    for (int turn = 0; turn < 6; ++turn) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

// Keeps message diversion paired: SetUp installs the handler and TearDown puts the earlier one
// back, so it does not leak into other tests.
class StudioOnXDisplay : public testing::StudioViewModelFixture {
protected:
    void SetUp() override {
        if (!testing::onVirtualDisplay()) {
            // Returns from SetUp at once, so the test body does not run, but TearDown still does.
            GTEST_SKIP() << "runs on a virtual X display of its own (ZORV_TEST_X_DISPLAY)";
        }
        ProcessEntry frozen = process(501, "stuck", ProcessKind::regularApp, ProcessHealthState::notResponding);
        // The app itself too: its inspector shows the actions it does not allow, disabled.
        ProcessEntry own = process(502, "ZorvKill");
        own.isOwnProcess = true;
        fake->nextSnapshot.processes = {process(500, "editor"), frozen, own};
        fake->nextSnapshot.problematicCount = 1;
        // The list is static and outlives each test, so what an earlier one left must go before
        // recording starts.
        paintWarnings().clear();
        previous = qInstallMessageHandler(recordPaintWarning);
    }
    void TearDown() override {
        // Null when SetUp skipped before installing anything; then there is nothing to put back.
        if (previous != nullptr) {
            qInstallMessageHandler(previous);
        }
    }

    QtMessageHandler previous = nullptr;
};

// Each change is followed by letItPaint(). Without it Qt would merge the pending updates into one
// paint, and the states in between would not be drawn at all.
TEST_F(StudioOnXDisplay, AWalkThroughEveryTabMenuAndPanelPaintsEachWidgetWithOnePainter) {
    auto& model = make();
    app::StudioWindow window({app::studioCommandMenu(model)});
    auto* view = new app::MainKillStudioView(model, window.headerBar(), app::StudioScreenFactory(), nullptr);
    window.setBody(view);
    window.show();
    letItPaint();
    for (app::KillSidebarTab tab : app::allKillSidebarTabs) {
        model.selectedTab.set(tab);
        letItPaint();
    }
    // The loop above ends on the last tab, so the process list has to be brought back for the
    // selection and the right click below.
    model.selectedTab.set(app::KillSidebarTab::allProcesses);
    for (const ProcessEntry& entry : model.snapshot().processes) {
        model.selectProcess(entry);
        letItPaint();
    }
    // A process row's action menu, opened by a right click on the row as a user would.
    auto* cards = window.findChild<QListView*>("processCards");
    ASSERT_NE(cards, nullptr);
    ASSERT_GT(cards->model()->rowCount(), 0);
    // visualRect is in viewport coordinates, which is why the clicks go to the viewport and not to
    // the list view itself.
    const QPointF row = QRectF(cards->visualRect(cards->model()->index(0, 0))).center();
    testing::mousePress(cards->viewport(), row, Qt::RightButton);
    testing::mouseRelease(cards->viewport(), row, Qt::RightButton);
    letItPaint();
    QMenu* rowMenu = nullptr;
    // The window may own other menus that are closed, so the row's menu is recognised by being
    // visible.
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        if (menu->isVisible()) {
            rowMenu = menu;
        }
    }
    ASSERT_NE(rowMenu, nullptr) << "the row's action menu opened";
    EXPECT_GT(rowMenu->actions().size(), 5);
    rowMenu->hide();
    letItPaint();
    // Every menu of the menu bar, opened and closed as a user would.
    for (QAction* top : window.menuBar()->actions()) {
        QMenu* menu = top->menu();
        ASSERT_NE(menu, nullptr);
        // popup() returns at once; exec() would block here until someone closed the menu.
        menu->popup(window.mapToGlobal(QPoint(20, 20)));
        letItPaint();
        menu->hide();
    }
    // The header's language menu, a toast coming and going, and the two floating surfaces.
    auto* language = qobject_cast<ZorvLanguageMenuButton*>(view->headerContent()->languageMenu());
    ASSERT_NE(language, nullptr);
    language->openMenu();
    letItPaint();
    for (QMenu* menu : language->findChildren<QMenu*>()) {
        menu->hide();
    }
    model.showToast("Done", false);
    letItPaint();
    // Clearing the message takes the toast down on the spot, so its disappearance is painted
    // within the test as well.
    model.toastMessage.set(std::nullopt);
    letItPaint();
    ZorvFloatingPanel panel;
    panel.setContent(new app::FloatingQuickKillHUDView(model, [] {}));
    panel.resize(640, 480);
    panel.show();
    letItPaint();
    panel.hide();
    app::MenuBarKillPopoverView popover(
        model, [] {}, [] {});
    popover.show();
    letItPaint();
    popover.hide();
    window.hide();
    // Deleted while the model and the window whose header it was given still exist. A QObject
    // leaves its parent when destroyed, so the window will not delete it a second time.
    delete view;
    // Comparing whole lists makes a failure print the recorded complaints.
    EXPECT_EQ(paintWarnings(), std::vector<std::string>{});
}

// Reads the property back from the X server over a separate connection, so it checks what other
// clients such as the window manager see, not what Qt believes it has set.
TEST_F(StudioOnXDisplay, TheFloatingPanelAsksToBeOnEveryWorkspace) {
    ZorvFloatingPanel panel;
    panel.resize(200, 120);
    panel.show();
    letItPaint();
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // Turns a name into the server's number for it, creating it if needed (the 0 argument).
    // Replies are allocated by xcb and freed by the caller. It needs the open connection, so all
    // lookups come before xcb_disconnect.
    const auto atom = [&](const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::string(name).size()), name), nullptr);
        const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    };
    auto* reply = xcb_get_property_reply(connection,
                                         xcb_get_property(connection, 0, static_cast<xcb_window_t>(panel.winId()),
                                                          atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32),
                                         nullptr);
    ASSERT_NE(reply, nullptr);
    const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The length is in bytes and an atom takes four, so 8 bytes mean two states. The values lie
    // inside the reply, hence the copy before it is freed.
    const std::vector<xcb_atom_t> shown(states, states + xcb_get_property_value_length(reply) / 4);
    free(reply);
    const xcb_atom_t sticky = atom("_NET_WM_STATE_STICKY");
    const xcb_atom_t above = atom("_NET_WM_STATE_ABOVE");
    xcb_disconnect(connection);
    // Sticky from us; above from the panel's stay-on-top flag, kept alongside.
    EXPECT_NE(std::find(shown.begin(), shown.end(), sticky), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), above), shown.end());
    panel.hide();
}

} // namespace
} // namespace zorv
