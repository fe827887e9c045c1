/*
 * Feeds hand-made mouse and key events to a draggable panel and to a tear-off grip, and checks
 * what they report. Both ask a replaceable provider where the pointer is, so each fixture keeps a
 * pointer of its own and changes it before it sends the matching move. The fixtures' callbacks
 * append words to one list, which lets a test compare their order as well as their number.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKit/UI/ZorvCustomDragTrackingView.hpp"
#include "ZorvKit/UI/ZorvDraggableFloatingPanel.hpp"
#include "ZorvKit/UI/ZorvTearOffDragRegion.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using zorv::ZorvDraggableFloatingPanel;
using zorv::ZorvTearOffDragRegion;

namespace {

// Adds no code of its own: the second base is what tells it apart from a plain widget.
class TrackingView : public QWidget, public zorv::ZorvCustomDragTrackingView {};

// A panel with a button, a text field and a drag-tracking view, fed pointer positions by the test.
struct PanelFixture {
    // Members are built in the order they are written, so the application exists before the first
    // widget, as Qt requires.
    QApplication& application = zorv::testing::qtTestApplication();
    ZorvDraggableFloatingPanel panel;
    QPushButton* button = new QPushButton("Kill", &panel);
    QLineEdit* field = new QLineEdit(&panel);
    TrackingView* tracking = new TrackingView;
    // The start need not match the panel's place, as only the change since the press counts: from
    // 503 to 507 the panel goes from x 100 to 104.
    QPoint pointer{500, 500};
    std::vector<std::string> calls;
    int clicks = 0;

    PanelFixture() {
        zorv::testing::qtTestApplication();
        // It has no parent until here; from now on the panel deletes it, as it does the button and
        // the field.
        tracking->setParent(&panel);
        panel.setGeometry(100, 100, 300, 200);
        // The button covers y 10 to 39, the field 60 to 89 and the tracking view 110 to 149, so
        // (20, 20), (20, 70) and (20, 120) hit one each, while (200, 150) hits the bare panel.
        button->setGeometry(10, 10, 100, 30);
        field->setGeometry(10, 60, 150, 30);
        tracking->setGeometry(10, 110, 100, 40);
        panel.screenMouseLocationProvider = [this] { return pointer; };
        panel.onDragBegan = [this](const QRect&) { calls.push_back("began"); };
        panel.onDragMoved = [this](const QRect&) { calls.push_back("moved"); };
        panel.onDragEnded = [this](const QPoint&) { calls.push_back("ended"); };
        panel.onDragCancelled = [this] { calls.push_back("cancelled"); };
        panel.onEscapePressed = [this] { calls.push_back("escape"); };
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        // send() needs windowHandle(), which is null until the panel has a native window; showing
        // the panel creates it.
        panel.show();
        QApplication::processEvents();
    }

    void send(QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        // A Qt move event names no button as its cause; the one held down appears only in
        // `buttons`.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(local), QPointF(panel.mapToGlobal(local)), button, buttons, Qt::NoModifier);
        // Sent to the window and not to a child, so that Qt picks the widget under the point, as
        // it does for real input.
        QCoreApplication::sendEvent(panel.windowHandle(), &event);
    }
    void press(QPoint local) { send(QEvent::MouseButtonPress, local, Qt::LeftButton); }
    void moveBy(QPoint local, QPoint delta) {
        pointer += delta;
        send(QEvent::MouseMove, local + delta, Qt::LeftButton);
    }
    void release(QPoint local) { send(QEvent::MouseButtonRelease, local, Qt::NoButton); }
};

} // namespace

TEST(ZorvDraggableFloatingPanel, ThreePointsClickFourPointsDrag) {
    PanelFixture fixture;
    const QPoint onButton(20, 20);
    fixture.press(onButton);
    fixture.moveBy(onButton, {3, 0});
    fixture.release(onButton + QPoint(3, 0));
    EXPECT_EQ(fixture.clicks, 1);
    EXPECT_TRUE(fixture.calls.empty());
    EXPECT_EQ(fixture.panel.pos(), QPoint(100, 100));

    // The distance counts from this press, with the pointer at 503: the 3 points of the click
    // before do not add to the 4 that follow.
    fixture.press(onButton);
    fixture.moveBy(onButton, {4, 0});
    EXPECT_TRUE(fixture.panel.isDragging());
    EXPECT_EQ(fixture.panel.pos(), QPoint(104, 100));
    // The offsets add up from the press: 4 + 10 = 14 across and 20 down, which takes the panel
    // from (100, 100) to (114, 120).
    fixture.moveBy(onButton + QPoint(4, 0), {10, 20});
    EXPECT_EQ(fixture.panel.pos(), QPoint(114, 120));
    fixture.release(onButton + QPoint(14, 20));
    // The button pressed to start the drag does not fire.
    EXPECT_EQ(fixture.clicks, 1);
    EXPECT_FALSE(fixture.button->isDown());
    // The move that reaches the threshold reports both "began" and "moved", so two moves give
    // three entries before "ended".
    EXPECT_EQ(fixture.calls, (std::vector<std::string>{"began", "moved", "moved", "ended"}));
    EXPECT_FALSE(fixture.panel.isMovableByWindowBackground());
    // The setter must leave the value false: a caller cannot switch this on.
    fixture.panel.setMovableByWindowBackground(true);
    EXPECT_FALSE(fixture.panel.isMovableByWindowBackground());
}

TEST(ZorvDraggableFloatingPanel, TextAndTrackingViewsKeepTheirPresses) {
    PanelFixture fixture;
    // 40 points are ten times the drag threshold, so only the widget under the press can be what
    // keeps the panel in place.
    for (const QPoint start : {QPoint(20, 70), QPoint(20, 120)}) {
        fixture.press(start);
        fixture.moveBy(start, {40, 0});
        fixture.release(start + QPoint(40, 0));
        EXPECT_EQ(fixture.panel.pos(), QPoint(100, 100)) << start.y();
    }
    EXPECT_TRUE(fixture.calls.empty());
}

TEST(ZorvDraggableFloatingPanel, EscapeHideAndLosingTheKeyboardCancelADrag) {
    PanelFixture fixture;
    const QPoint background(200, 150);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&fixture.panel, &escape);
    EXPECT_EQ(fixture.calls, (std::vector<std::string>{"escape"}));

    fixture.calls.clear();
    fixture.press(background);
    fixture.moveBy(background, {10, 0});
    QApplication::sendEvent(&fixture.panel, &escape);
    // The drag is cancelled before the Escape callback runs, so that callback finds no drag under
    // way.
    EXPECT_EQ(fixture.calls, (std::vector<std::string>{"began", "moved", "cancelled", "escape"}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    fixture.calls.clear();
    // No release followed the cancelled drag, yet this press has to start a new one.
    fixture.press(background);
    fixture.moveBy(background, {10, 0});
    fixture.panel.hide();
    fixture.panel.show();
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&fixture.panel, &deactivate);
    // One "cancelled" stands for the hide, the show and the deactivation together: whichever ends
    // the drag, the others must not report it again.
    EXPECT_EQ(fixture.calls, (std::vector<std::string>{"began", "moved", "cancelled"}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

namespace {

// A tear-off grip in a 300 by 200 window at (100, 100), fed pointer positions by the test.
struct TearOffFixture {
    QApplication& application = zorv::testing::qtTestApplication();
    QWidget host;
    std::vector<std::string> calls;
    ZorvTearOffDragRegion* region = nullptr;
    QPoint pointer{150, 150};

    TearOffFixture() {
        zorv::testing::qtTestApplication();
        // Both callbacks write to the same list, so a test sees whether the drop came before or
        // after the last "inside".
        region = new ZorvTearOffDragRegion([this](bool outside) { calls.push_back(outside ? "outside" : "inside"); },
                                           [this](QPoint drop) {
                                               calls.push_back("drop " + std::to_string(drop.x()) + "," +
                                                               std::to_string(drop.y()));
                                           },
                                           &host);
        host.setGeometry(100, 100, 300, 200);
        region->setGeometry(10, 10, 40, 40);
        region->screenMouseLocationProvider = [this] { return pointer; };
        host.show();
        QApplication::processEvents();
    }

    void mouse(QEvent::Type type, Qt::MouseButtons buttons) {
        // The local point stays at (20, 20) throughout; only the global position and the provider
        // follow `pointer`.
        QMouseEvent event(type, QPointF(20, 20), QPointF(pointer),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(region, &event);
    }
    void moveTo(QPoint to) {
        pointer = to;
        mouse(QEvent::MouseMove, Qt::LeftButton);
    }
};

} // namespace

TEST(ZorvTearOffDragRegion, ReportsLeavingComingBackAndTheDrop) {
    TearOffFixture fixture;
    // The limits come from the frame as it really is, since a window system may add borders or
    // place the window elsewhere.
    const QRect frame = fixture.host.frameGeometry();
    fixture.mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    fixture.moveTo(fixture.pointer + QPoint(7, 0));
    EXPECT_TRUE(fixture.calls.empty());
    // Within the 4-point margin around the frame still counts as inside.
    fixture.moveTo({frame.left() - 3, 150});
    EXPECT_TRUE(fixture.calls.empty());
    // With the frame's left edge at 100, x 97 was still inside and 94 is past the margin.
    fixture.moveTo({frame.left() - 6, 150});
    fixture.moveTo({200, 150});
    fixture.moveTo({frame.right() + 40, 160});
    fixture.mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    const std::string drop = "drop " + std::to_string(frame.right() + 40) + ",160";
    // A release outside first reports "inside" and then the drop. With a frame from 100 to 399 the
    // drop is at 439,160.
    EXPECT_EQ(fixture.calls, (std::vector<std::string>{"outside", "inside", "outside", "inside", drop}));
    EXPECT_FALSE(fixture.region->isTracking());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Released inside: no drop.
    fixture.calls.clear();
    // The pointer still lies at the last drop, outside the frame; the press and the first move
    // together may report only one "outside".
    fixture.mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    fixture.moveTo({frame.left() - 20, 150});
    fixture.moveTo({200, 160});
    fixture.mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(fixture.calls, (std::vector<std::string>{"outside", "inside"}));
}

TEST(ZorvTearOffDragRegion, IgnoresDragsOutsideAWindow) {
    zorv::testing::qtTestApplication();
    int calls = 0;
    // Built without a parent. One counter serves both callbacks, so a zero at the end rules out
    // either.
    ZorvTearOffDragRegion region([&](bool) { ++calls; }, [&](QPoint) { ++calls; });
    QPoint pointer(0, 0);
    region.screenMouseLocationProvider = [&] { return pointer; };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(0, 0), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&region, &press);
    // Set before the move is built, because the event copies its position when constructed.
    pointer = QPoint(5000, 5000);
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(pointer), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&region, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(pointer), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&region, &release);
    EXPECT_EQ(calls, 0);
}
