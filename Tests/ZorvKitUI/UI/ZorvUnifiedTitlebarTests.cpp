/*
 * Checks how a window's title bar area is measured and how the widgets in it keep clear of the
 * window buttons. Pure calculations come first, then the toolbar that the header mode installs,
 * and then the path from a window's state through the observer or the metrics store to the margins
 * of header and sidebar. The last tests cover the drag area, whose double click and window move go
 * through replaceable functions. Window state changes are followed by a turn of the event loop
 * before the result is read.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKit/UI/ZorvTitlebarMetricsStore.hpp"
#include "ZorvKit/UI/ZorvTitlebarObserver.hpp"
#include "ZorvKit/UI/ZorvUnifiedHeaderBar.hpp"
#include "ZorvKit/UI/ZorvUnifiedTitlebar.hpp"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using zorv::ZorvTitlebarButtonFrame;
using zorv::ZorvUnifiedTitlebarMetrics;
using zorv::ZorvUnifiedTitlebarMode;

namespace {

std::vector<QToolBar*> toolbars(const QMainWindow& window) {
    std::vector<QToolBar*> found;
    // Only direct children are searched, so a toolbar that was given another parent no longer
    // counts as the window's.
    for (auto* toolbar : window.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        found.push_back(toolbar);
    }
    return found;
}

} // namespace

TEST(ZorvUnifiedTitlebarMetrics, MeasuresTheButtonsOrFallsBack) {
    struct Case {
        const char* name;
        std::vector<ZorvTitlebarButtonFrame> buttons;
        bool fullScreen;
        ZorvUnifiedTitlebarMetrics expected;
    };
    // A button frame is x, y, width, height and hidden. The expected values are the leading
    // clearance, the centre, the bottom, the sidebar clearance and full screen. For "zoom hidden"
    // the second button is the last one kept: 27 + 14 + 14 gives 55, the centre is 12 + 7 = 19,
    // the bottom 12 + 14 = 26, and the sidebar starts at 26 + 14 = 40.
    const std::vector<Case> cases = {
        {"no buttons", {}, false, {93, 26, 23, 37, false}},
        {"all hidden",
         {{7, 4, 14, 16, true}, {27, 4, 14, 16, true}, {47, 4, 14, 16, true}},
         false,
         {93, 26, 23, 37, false}},
        {"no area", {{7, 4, 0, 16, false}, {27, 4, 14, -1, false}}, false, {93, 26, 23, 37, false}},
        // Right edge 69.5 plus the gap of 14 rounds up to 84; the centre is the last kept button's.
        {"three buttons",
         {{7.5, 18, 14, 16, false}, {28.5, 18, 14, 16, false}, {55.5, 19, 14, 16, false}},
         false,
         {84, 27, 35, 49, false}},
        {"zoom hidden",
         {{7, 10, 14, 14, false}, {27, 12, 14, 14, false}, {47, 10, 14, 14, true}},
         false,
         {55, 19, 26, 40, false}},
        {"full screen ignores the buttons", {{7, 18, 14, 16, false}}, true, {16, 26, 0, 16, true}},
    };
    for (const auto& testCase : cases) {
        // 16 is the margin kept when no button needs room, as in full screen, and 14 is the gap
        // added after the buttons and below them.
        EXPECT_EQ(ZorvUnifiedTitlebarMetrics::measure(testCase.buttons, testCase.fullScreen, 16, 14), testCase.expected)
            << testCase.name;
    }
}

TEST(ZorvUnifiedTitlebarMetrics, CalculateAppliesTheSameRule) {
    // 69.5 + 14 = 83.5 rounds up to 84, and 35 + 14 gives 49 for the sidebar.
    EXPECT_EQ(ZorvUnifiedTitlebarMetrics::calculate(69.5, 27, 35, false, 16, 14),
              (ZorvUnifiedTitlebarMetrics{84, 27, 35, 49, false}));
    // Zeros mean that nothing was measured, so the fallback applies, with 23 + 14 = 37 for the
    // sidebar.
    EXPECT_EQ(ZorvUnifiedTitlebarMetrics::calculate(0, 0, 0, false, 16, 14),
              (ZorvUnifiedTitlebarMetrics{93, 26, 23, 37, false}));
    // Full screen wins over the given edge of 80 and bottom of 30: only the margin of 16 remains.
    EXPECT_EQ(ZorvUnifiedTitlebarMetrics::calculate(80, 26, 30, true, 16, 14),
              (ZorvUnifiedTitlebarMetrics{16, 26, 0, 16, true}));
    // A sidebar gap with a fraction rounds up too.
    EXPECT_EQ(ZorvUnifiedTitlebarMetrics::calculate(60, 20, 30.2, false, 16, 14, 10).sidebarTopClearance, 41);
    // The defaults keep a bottom of 33 where the fallback measures 23; both give 37 below.
    const auto defaults = ZorvUnifiedTitlebarMetrics::defaults();
    EXPECT_EQ(defaults, (ZorvUnifiedTitlebarMetrics{93, 26, 33, 37, false}));
}

TEST(ZorvUnifiedTitlebar, ConfiguringInstallsOneToolbarAndRemovesOnlyItsOwn) {
    zorv::testing::qtTestApplication();
    QMainWindow window;
    auto* foreign = new QToolBar("foreign", &window);
    window.addToolBar(foreign);
    QPointer<QToolBar> foreignAlive(foreign);

    zorv::zorvTitlebar::configure(window, ZorvUnifiedTitlebarMode::unifiedHeader);
    QToolBar* unified = zorv::zorvTitlebar::unifiedToolbar(window);
    ASSERT_NE(unified, nullptr);
    // The header mode also clears away a toolbar it did not make: it sits in no area and is no
    // longer the window's child.
    EXPECT_EQ(window.toolBarArea(foreign), Qt::NoToolBarArea);
    EXPECT_NE(foreign->parent(), &window);
    EXPECT_TRUE(unified->actions().isEmpty());
    EXPECT_FALSE(unified->isMovable());
    EXPECT_FALSE(unified->isFloatable());

    // Configuring again in the same mode must keep the toolbar already there and not stack a
    // second one.
    zorv::zorvTitlebar::configure(window, ZorvUnifiedTitlebarMode::unifiedHeader);
    EXPECT_EQ(zorv::zorvTitlebar::unifiedToolbar(window), unified);
    EXPECT_EQ(toolbars(window).size(), 1u);

    zorv::zorvTitlebar::configure(window, ZorvUnifiedTitlebarMode::fullHeightSidebar);
    EXPECT_EQ(zorv::zorvTitlebar::unifiedToolbar(window), nullptr);
    // No toolbar is left among the window's children, so the unified one was taken out and not
    // just hidden.
    EXPECT_TRUE(toolbars(window).empty());

    // A toolbar of someone else survives the sidebar mode.
    auto* other = new QToolBar("other", &window);
    window.addToolBar(other);
    zorv::zorvTitlebar::configure(window, ZorvUnifiedTitlebarMode::fullHeightSidebar);
    EXPECT_EQ(window.toolBarArea(other), Qt::TopToolBarArea);
}

TEST(ZorvTitlebarObserver, ReportsTheFirstMeasurementAndThenOnlyChanges) {
    zorv::testing::qtTestApplication();
    QMainWindow first;
    QMainWindow second;
    zorv::ZorvTitlebarObserver observer;
    std::vector<ZorvUnifiedTitlebarMetrics> reports;
    observer.onMetricsChange = [&](const ZorvUnifiedTitlebarMetrics& metrics) { reports.push_back(metrics); };

    // The first report comes from within the call, before any event is processed.
    observer.attach(&first);
    ASSERT_EQ(reports.size(), 1u);
    // The window manager's frame holds the buttons: the header keeps only the margin.
    EXPECT_EQ(reports[0], (ZorvUnifiedTitlebarMetrics{16, 26, 0, 16, false}));
    // Attaching does more than measure: it also puts the unified toolbar into the window.
    EXPECT_NE(zorv::zorvTitlebar::unifiedToolbar(first), nullptr);
    QCoreApplication::processEvents();
    first.resize(900, 700);
    // Neither a resize nor attaching the same window again changes the metrics, so the count stays
    // at 1.
    observer.attach(&first);
    EXPECT_EQ(reports.size(), 1u);

    first.showFullScreen();
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], (ZorvUnifiedTitlebarMetrics{16, 26, 0, 16, true}));
    first.showNormal();
    QCoreApplication::processEvents();
    // Only the flag differs between the full screen and normal metrics here, and that alone is
    // enough for a new report.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_FALSE(reports[2].isFullScreen);

    // Moved to another window, the old one is no longer followed.
    observer.attach(&second);
    EXPECT_EQ(observer.observedWindow(), &second);
    // Counted after the switch, so the check does not depend on whether attaching the second
    // window made a report.
    const auto before = reports.size();
    first.showFullScreen();
    QCoreApplication::processEvents();
    EXPECT_EQ(reports.size(), before);
    first.hide();
    // `reports` is declared after the observer and is destroyed before it, so letting go of the
    // window here keeps the callback from being triggered while the locals are torn down.
    observer.attach(nullptr);
    EXPECT_EQ(observer.observedWindow(), nullptr);
}

TEST(ZorvUnifiedHeaderBar, StartsAfterTheClearanceAndFollowsFullScreen) {
    zorv::testing::qtTestApplication();
    QMainWindow window;
    auto* store = zorv::applyUnifiedTitlebarWindow(window, ZorvUnifiedTitlebarMode::unifiedHeader);
    // Applying the mode twice must give back the same store, or widgets already following the
    // first one would miss later changes.
    EXPECT_EQ(zorv::applyUnifiedTitlebarWindow(window, ZorvUnifiedTitlebarMode::unifiedHeader), store);
    EXPECT_EQ(zorv::ZorvTitlebarMetricsStore::of(&window), store);

    auto* header = new zorv::ZorvUnifiedHeaderBar(&window);
    auto* button = new QPushButton("Go", header);
    header->contentLayout()->addWidget(button);
    // The menu widget's place is at the top of a QMainWindow, which also takes ownership of the
    // header.
    window.setMenuWidget(header);
    window.resize(900, 600);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_GE(header->height(), 52);
    // No button of the window lies inside it on X11, so no room is kept for one.
    EXPECT_EQ(header->contentLayout()->contentsMargins(), QMargins(16, 8, 16, 8));
    EXPECT_GE(button->x(), 16);
    // 93 is the fallback clearance for buttons; content starting there would mean that room was
    // kept for buttons the window does not contain.
    EXPECT_LT(button->x(), 93);

    window.showFullScreen();
    QCoreApplication::processEvents();
    EXPECT_TRUE(store->metrics().isFullScreen);
    EXPECT_EQ(header->contentLayout()->contentsMargins().left(), 16);
    window.showNormal();
    QCoreApplication::processEvents();
    EXPECT_FALSE(store->metrics().isFullScreen);
    EXPECT_EQ(header->contentLayout()->contentsMargins().left(), 16);
    window.hide();

    // A frameless window has no buttons of ours either: the measurement's fallbacks apply.
    QMainWindow frameless(nullptr, Qt::FramelessWindowHint);
    // Unlike the framed window above, which keeps 16, this one gets the fallback of 93, and 23 +
    // 14 = 37 for the sidebar.
    EXPECT_EQ(zorv::zorvTitlebar::measure(frameless, 16, 14), (ZorvUnifiedTitlebarMetrics{93, 26, 23, 37, false}));
}

TEST(ZorvSidebarTitlebarClearance, PadsTheSidebarBelowTheWindowButtons) {
    zorv::testing::qtTestApplication();
    QMainWindow window;
    auto* store = zorv::applyUnifiedTitlebarWindow(window, ZorvUnifiedTitlebarMode::fullHeightSidebar);
    EXPECT_EQ(zorv::zorvTitlebar::unifiedToolbar(window), nullptr);
    QWidget sidebar;
    // The clearance ends up in the top margin of this layout, so the sidebar has one before the
    // call.
    new QVBoxLayout(&sidebar);
    // The last argument is extra room added to the clearance: 16 + 6 = 22.
    zorv::applySidebarTitlebarClearance(sidebar, store, 6);
    // The window manager's frame holds the buttons: only the margin and the extra are kept.
    EXPECT_EQ(sidebar.layout()->contentsMargins().top(), 22);
    // Buttons inside the window push the sidebar below them, and it follows every change.
    store->setMetrics({84, 26, 23, 37, false});
    // 37 from the new metrics plus the extra 6.
    EXPECT_EQ(sidebar.layout()->contentsMargins().top(), 43);
    store->setMetrics({16, 26, 0, 16, true});
    // Back at 22, so each change is worked out anew from the metrics and does not add to the
    // margin already set.
    EXPECT_EQ(sidebar.layout()->contentsMargins().top(), 22);

    QWidget alone;
    new QVBoxLayout(&alone);
    // Without a store the default clearance of 37 applies, and no extra is added.
    zorv::applySidebarTitlebarClearance(alone, nullptr);
    EXPECT_EQ(alone.layout()->contentsMargins().top(), 37);
}

TEST(ZorvWindowDragArea, DoubleClickFollowsThePreference) {
    using zorv::ZorvTitlebarDoubleClick;
    // No preference at all means zoom, the same as "Maximize".
    EXPECT_EQ(zorv::zorvTitlebarDoubleClickAction(std::nullopt), ZorvTitlebarDoubleClick::zoom);
    EXPECT_EQ(zorv::zorvTitlebarDoubleClickAction("Maximize"), ZorvTitlebarDoubleClick::zoom);
    EXPECT_EQ(zorv::zorvTitlebarDoubleClickAction("Minimize"), ZorvTitlebarDoubleClick::minimize);
    EXPECT_EQ(zorv::zorvTitlebarDoubleClickAction("None"), ZorvTitlebarDoubleClick::none);
    // Compared exactly: any other word zooms.
    EXPECT_EQ(zorv::zorvTitlebarDoubleClickAction("minimize"), ZorvTitlebarDoubleClick::zoom);

    zorv::testing::qtTestApplication();
    QMainWindow window;
    auto* area = new zorv::ZorvWindowDragArea(&window);
    window.setCentralWidget(area);
    window.resize(600, 400);
    window.show();
    QCoreApplication::processEvents();
    // Sends the event straight to the area, then turns the event loop so that a change of window
    // state can take effect before it is checked.
    const auto doubleClick = [&] {
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(20, 20), area->mapToGlobal(QPointF(20, 20)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &event);
        QCoreApplication::processEvents();
    };
    // The function is replaced between clicks, and the next double click follows the new one, so
    // the preference is not fixed when the area is made.
    area->doubleClickPreference = [] { return std::optional<std::string>("None"); };
    doubleClick();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_FALSE(window.isMinimized());
    area->doubleClickPreference = [] { return std::optional<std::string>(); };
    doubleClick();
    EXPECT_TRUE(window.isMaximized());
    // Zoom is a toggle: a second double click restores the window, which also leaves it
    // unmaximized for the minimize check.
    doubleClick();
    EXPECT_FALSE(window.isMaximized());
    area->doubleClickPreference = [] { return std::optional<std::string>("Minimize"); };
    doubleClick();
    EXPECT_TRUE(window.isMinimized());
    window.hide();
}

TEST(ZorvWindowDragArea, MovesTheWindowOnlyOnceThePointerTravelsWithTheButtonDown) {
    zorv::testing::qtTestApplication();
    QMainWindow window;
    auto* area = new zorv::ZorvWindowDragArea(&window);
    window.setCentralWidget(area);
    window.resize(600, 400);
    int moves = 0;
    // Counts the requests in place of a real window move, and checks that the area passes its
    // top-level window and not itself.
    area->startWindowMove = [&](QWidget& moved) {
        EXPECT_EQ(&moved, &window);
        ++moves;
    };
    const int distance = QApplication::startDragDistance();
    // `button` is the one that caused the event and `held` the ones down afterwards. A move
    // therefore has no causing button, and a release no longer lists its own among the held.
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, area->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &event);
    };
    const QPointF start(40, 20);
    // A quick click: press and release at once, the way some devices and remote desktops send it.
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    // A jitter shorter than the drag distance, then a move after the release: still no move.
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // One pixel short of the platform's drag distance, so this still counts as jitter.
    send(QEvent::MouseMove, start + QPointF(distance - 1, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    // Far enough for a drag, but with no button held; the earlier press must not linger and start
    // one.
    send(QEvent::MouseMove, start + QPointF(distance * 3, 0), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(moves, 0);
    // Travel past the drag distance with the button down starts one move, however far it goes on.
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Exactly the drag distance is already enough, and vertical travel counts like horizontal.
    send(QEvent::MouseMove, start + QPointF(0, distance), Qt::NoButton, Qt::LeftButton);
    // Four times the distance within the same press must not ask for a second move.
    send(QEvent::MouseMove, start + QPointF(0, distance * 4), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(moves, 1);
    // A right-button drag never moves the window.
    send(QEvent::MouseButtonPress, start, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, start + QPointF(distance * 4, 0), Qt::NoButton, Qt::RightButton);
    // The count carries over from the left-button drag, so 1 means that the right button added
    // nothing.
    EXPECT_EQ(moves, 1);
}
