#include "Support/QtTestApplication.hpp"
#include "ZorvKit/UI/ZorvFirstClickHostingView.hpp"
#include "ZorvKit/UI/ZorvFloatingPanelController.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

using zorv::ZorvFloatingPanelController;

namespace {

// A panel content with a text field, as a search panel has.
QWidget* searchContent() {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* field = new QLineEdit(content);
    field->setObjectName("search");
    layout->addWidget(field);
    return content;
}

void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

void pressEscape() {
    QWidget* target =
        QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    settle();
}

// Another window of the app takes the keyboard.
void activateOther(QWidget& other) {
    other.show();
    other.activateWindow();
    settle();
}

} // namespace

TEST(ZorvFloatingPanelController, OpensCentredAboveTheMiddleAndTakesTheKeyboard) {
    zorv::testing::qtTestApplication();
    int dismissals = 0;
    ZorvFloatingPanelController controller(QSize(640, 480), true, [&] { ++dismissals; });
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(controller.panel(), nullptr);

    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().center());
    controller.show(true, std::nullopt, searchContent);
    settle();
    ASSERT_TRUE(controller.isVisible());
    auto* panel = controller.panel();
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(panel->size(), QSize(640, 480));
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GE(visible.height(), 480 + 2 * 40 + 24) << "the screen is too small for the lift";
    // Centred across, and 40 points above the middle of the usable area.
    EXPECT_EQ(panel->x() + 320, visible.x() + visible.width() / 2);
    EXPECT_EQ(panel->y() + 240, visible.y() + visible.height() / 2 - 40);
    EXPECT_EQ(QApplication::activeWindow(), panel);
    EXPECT_EQ(dismissals, 0);

    // Typing reaches the panel; Escape in its text field closes it.
    panel->findChild<QLineEdit*>("search")->setFocus();
    settle();
    pressEscape();
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(dismissals, 1);

    // The panel is kept and its content built afresh on every showing.
    controller.show(true, std::nullopt, searchContent);
    settle();
    EXPECT_EQ(controller.panel(), panel);
    EXPECT_EQ(panel->findChildren<QLineEdit*>().size(), 1);
    controller.hide();
    EXPECT_EQ(dismissals, 2);
}

TEST(ZorvFloatingPanelController, ClosesWhenAnotherWindowTakesTheKeyboardOnlyWhenAsked) {
    zorv::testing::qtTestApplication();
    QWidget other;
    other.resize(200, 100);
    for (const bool dismissOnResignKey : {true, false}) {
        int dismissals = 0;
        ZorvFloatingPanelController controller(QSize(300, 200), dismissOnResignKey, [&] { ++dismissals; });
        controller.show(true, std::nullopt, searchContent);
        settle();
        ASSERT_EQ(QApplication::activeWindow(), controller.panel());
        activateOther(other);
        EXPECT_EQ(controller.isVisible(), !dismissOnResignKey) << dismissOnResignKey;
        EXPECT_EQ(dismissals, dismissOnResignKey ? 1 : 0) << dismissOnResignKey;
        other.hide();
        controller.panel()->hide();
        settle();
    }
}

TEST(ZorvFloatingPanelController, ADragOfTheBackgroundMovesThePanelWithoutClosingIt) {
    zorv::testing::qtTestApplication();
    int dismissals = 0;
    ZorvFloatingPanelController controller(QSize(300, 200), true, [&] { ++dismissals; });
    controller.show(true, std::nullopt, [] { return new QLabel("background"); });
    settle();
    auto* panel = controller.panel();
    ASSERT_EQ(QApplication::activeWindow(), panel);

    // The background is pressed and dragged: the window manager takes over the move, and with it the
    // keyboard for a while. That is no other window taking it.
    const QPoint from(150, 100);
    const QPoint to = from + QPoint(40, 25);
    QMouseEvent press(QEvent::MouseButtonPress, from, panel->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(panel, &press);
    QMouseEvent move(QEvent::MouseMove, to, panel->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &move);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(panel, &deactivate);
    EXPECT_TRUE(controller.isVisible());
    EXPECT_EQ(dismissals, 0);

    // The move is over (the keyboard is back): losing it now closes the panel as before.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(panel, &activate);
    QApplication::sendEvent(panel, &deactivate);
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(dismissals, 1);
}

TEST(ZorvFloatingPanelController, AnchorWinsAndToggleAlternates) {
    zorv::testing::qtTestApplication();
    int dismissals = 0;
    ZorvFloatingPanelController controller(QSize(300, 200), false, [&] { ++dismissals; });
    // Hiding a panel never shown still tells the owner, and makes no panel.
    controller.hide();
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(controller.panel(), nullptr);

    // The panel's lower-left corner goes to the anchor's lower-left corner.
    const QRect anchor(50, 400, 30, 20);
    controller.toggle(true, anchor, searchContent);
    settle();
    ASSERT_TRUE(controller.isVisible());
    EXPECT_EQ(controller.panel()->geometry().bottomLeft(), anchor.bottomLeft());
    controller.toggle(true, anchor, searchContent);
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(dismissals, 2);

    // Neither anchor nor centring: the panel stays where it was.
    const QPoint before = controller.panel()->pos();
    controller.show(false, std::nullopt, searchContent);
    settle();
    EXPECT_EQ(controller.panel()->pos(), before);
    controller.hide();
}

TEST(ZorvFloatingPanel, EscapeWithoutAHandlerOrControllerDoesNothing) {
    zorv::testing::qtTestApplication();
    zorv::ZorvFloatingPanel panel;
    panel.resize(200, 100);
    panel.show();
    panel.activateWindow();
    settle();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&panel, &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_TRUE(panel.isVisible());

    // A handler left behind by a controller that is gone does nothing either.
    int dismissals = 0;
    auto controller = std::make_unique<ZorvFloatingPanelController>(QSize(200, 100), true, [&] { ++dismissals; });
    controller->show(true, std::nullopt, searchContent);
    settle();
    const auto escape = controller->panel()->onEscapePressed;
    controller.reset();
    escape();
    EXPECT_EQ(dismissals, 0);
    panel.hide();
}

namespace {

// Counts the presses that reach a widget itself (those its children let through).
class PressCounter : public QObject {
public:
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            ++presses;
        }
        return false;
    }
};

} // namespace

TEST(ZorvFirstClickHostingView, PressesOnItNeverReachTheDraggingPanel) {
    zorv::testing::qtTestApplication();
    for (const bool hosted : {false, true}) {
        zorv::ZorvFloatingPanel panel;
        auto* label = new QLabel("text");
        QWidget* content = label;
        if (hosted) {
            content = new zorv::ZorvFirstClickHostingView(label);
        }
        panel.setContent(content);
        panel.resize(300, 200);
        panel.show();
        settle();
        PressCounter counter;
        panel.installEventFilter(&counter);
        const QPoint point = label->mapTo(&panel, label->rect().center());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), QPointF(panel.mapToGlobal(point)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel.windowHandle(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), QPointF(panel.mapToGlobal(point)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel.windowHandle(), &release);
        // A bare label lets the press through to the panel, which would start moving the window.
        EXPECT_EQ(counter.presses, hosted ? 0 : 1) << hosted;
        panel.hide();
    }
}
