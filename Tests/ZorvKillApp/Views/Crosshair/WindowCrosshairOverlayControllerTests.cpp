#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Views/Crosshair/CrosshairCanvasView.hpp"
#include "ZorvKillApp/Views/Crosshair/WindowCrosshairOverlayController.hpp"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <gtest/gtest.h>

using namespace zorv;
using zorv::app::CrosshairCanvasView;
using zorv::app::CrosshairTarget;
using zorv::app::WindowCrosshairOverlayController;

namespace {

// The controller offscreen, over a window finder that answers what the test puts under the pointer.
class CrosshairController : public ::testing::Test {
public:
    CrosshairController() {
        // Widgets and the override cursor need the application object, so it comes before the
        // controller.
        zorv::testing::qtTestApplication();
        makeController();
    }

    // Also called in the middle of a test to start over with a fresh controller. The callbacks
    // capture the fixture and read the controller member only when they run, so they see the
    // current instance. During controller.reset() that member is already null, so a callback made
    // from the controller's destructor would dereference null.
    void makeController() {
        controller = std::make_unique<WindowCrosshairOverlayController>(
            ZorvLanguage::en,
            [this](const CrosshairTarget& target, KillAction action) {
                // The canvases are gone before the outcome is told.
                presentedWhenTold = controller->isPresented();
                chosen.emplace_back(target, action);
            },
            [this] {
                presentedWhenTold = controller->isPresented();
                ++cancels;
            },
            [this](QPoint) { return underPointer; });
    }

    // The canvases go with deleteLater: gone before the next test, which must not meet them.
    ~CrosshairController() override {
        // The controller goes first, because its destruction is what queues the last canvases for
        // deletion. The flush below then finds them.
        controller.reset();
        // A null receiver means every object. No event loop is running here that would get round
        // to the deferred deletes, so they are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs the right-click menu by choosing the item with this text (none: closes it without a choice).
    void chooseInMenu(std::optional<QString> text) {
        // The runner stays set for later right clicks on this controller until another call
        // replaces it. It holds its own copy of the text, so the caller's string may go.
        controller->setMenuRunner([this, text](QMenu& menu, QPoint at) {
            // The texts are noted before anything is chosen, since a choice may end the showing.
            // They add up over several runs; nothing clears them.
            for (QAction* action : menu.actions()) {
                menuTexts.push_back(action->text());
            }
            // popup() returns at once, unlike exec(), so the choice can be made in the lines that
            // follow.
            menu.popup(at);
            if (!text) {
                menu.close();
            }
            for (QAction* action : menu.actions()) {
                // The whole text has to match, including a doubled "&". A text that matches no
                // item triggers nothing and leaves the menu open.
                if (text && action->text() == *text) {
                    action->trigger();
                }
            }
        });
    }

    // The canvas of the first screen. Fetch it again after each present(), because a new showing
    // makes new canvases and the old reference dangles.
    CrosshairCanvasView& canvas() { return *controller->canvases().at(0); }

    // What the finder answers for whatever point it is asked about; empty stands for the bare
    // desktop.
    std::optional<CrosshairTarget> underPointer;
    std::vector<std::pair<CrosshairTarget, KillAction>> chosen;
    int cancels = 0;
    // Starts as true, so expecting false holds only after a callback has run and found the
    // canvases gone.
    bool presentedWhenTold = true;
    std::vector<QString> menuTexts;
    std::unique_ptr<WindowCrosshairOverlayController> controller;
};

// The one target used throughout. Its name and 4120 come back in the menu's heading, "Editor (PID
// 4120)".
const CrosshairTarget editor{{42, 4120, "Editor", "Report.txt", {}, {100, 100, 300, 200}}, 987654};

} // namespace

// No hover is sent before the click, so the target must come from the lookup that present() makes
// itself.
TEST_F(CrosshairController, ALeftClickChoosesTheForceKillOfTheWindowUnderThePointer) {
    underPointer = editor;
    controller->present();
    ASSERT_TRUE(controller->isPresented());
    EXPECT_EQ(controller->canvases().size(), QGuiApplication::screens().size());
    // overrideCursor() is null when nothing is pushed, so this has to stop the test before the
    // next line dereferences it.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // The window under the pointer is outlined at once.
    EXPECT_EQ(canvas().target(), editor.window);

    canvas().onLeftClick();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].first, editor);
    EXPECT_EQ(chosen[0].second, KillAction::forceKill);
    EXPECT_FALSE(presentedWhenTold);
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Each case ends a fresh showing in its own way, and all share the checks in the loop. The
// controller is the same throughout, so this also covers showing it again after it has ended.
TEST_F(CrosshairController, EveryWayOutWithoutAChoiceCancelsOnceAndRestoresTheCursor) {
    struct Case {
        const char* what;
        std::function<void(CrosshairController&)> end;
    };
    const std::vector<Case> cases = {
        {"Escape anywhere in the app",
         [](CrosshairController& t) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(t.controller.get(), &escape); // any object: the filter is app-wide
         }},
        {"Escape on the canvas", [](CrosshairController& t) { t.canvas().onEscape(); }},
        {"a left click on the empty desktop",
         [](CrosshairController& t) {
             // The left click carries no point and acts on the last target found. Emptying the
             // finder is not enough: the hover makes the controller look again and drop the
             // editor. The right click in the next case brings its own point and needs no hover.
             t.underPointer.reset();
             t.canvas().onHoverPoint({5, 5});
             t.canvas().onLeftClick();
         }},
        {"a right click on the empty desktop",
         [](CrosshairController& t) {
             t.underPointer.reset();
             t.canvas().onRightClick({5, 5});
         }},
        {"the menu's cancel item",
         [](CrosshairController& t) {
             t.chooseInMenu("Cancel Targeting (ESC)");
             t.canvas().onRightClick({200, 200});
         }},
        {"dismiss", [](CrosshairController& t) { t.controller->dismiss(); }},
    };
    for (const auto& c : cases) {
        // Set again for every round, because the two desktop cases leave the finder empty. The
        // chosen list needs no clearing, as none of the cases may add to it.
        underPointer = editor;
        cancels = 0;
        controller->present();
        ASSERT_TRUE(controller->isPresented()) << c.what;
        c.end(*this);
        EXPECT_EQ(cancels, 1) << c.what;
        EXPECT_TRUE(chosen.empty()) << c.what;
        EXPECT_FALSE(presentedWhenTold) << c.what;
        EXPECT_FALSE(controller->isPresented()) << c.what;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.what;
        // A second ending finds nothing to undo and reports nothing.
        controller->dismiss();
        EXPECT_EQ(cancels, 2) << c.what;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.what;
    }
}

// One showing serves both halves: closing the menu must leave the crosshair usable, and the second
// right click proves it by choosing from the same showing without another present().
TEST_F(CrosshairController, TheRightClickMenuChoosesAnActionOrLeavesTheCrosshairUp) {
    underPointer = editor;
    controller->present();

    // Closed without a choice: still up, same target, tracking again.
    chooseInMenu(std::nullopt);
    canvas().onRightClick({200, 200});
    // Lets whatever the closing menu posted be handled before the state is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->isContextMenuOpen());
    EXPECT_TRUE(controller->isPresented());
    EXPECT_EQ(controller->currentTarget(), editor);
    EXPECT_EQ(cancels, 0);
    ASSERT_FALSE(menuTexts.empty());
    EXPECT_EQ(menuTexts.front(), "Editor (PID 4120)");
    // "&" stays text instead of marking a shortcut letter.
    EXPECT_NE(std::find(menuTexts.begin(), menuTexts.end(), "Kill && Relaunch"), menuTexts.end());

    chooseInMenu("Kill Process Tree (+ Children)");
    canvas().onRightClick({200, 200});
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].first, editor);
    EXPECT_EQ(chosen[0].second, KillAction::killTree);
    EXPECT_FALSE(controller->isPresented());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Override cursors form a stack. If the second present() pushed another without undoing the first,
// the single dismiss() would leave one behind and the last check would find it.
TEST_F(CrosshairController, PresentingAgainReplacesTheCanvasesWithoutACancel) {
    underPointer = editor;
    controller->present();
    controller->present();
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(controller->canvases().size(), QGuiApplication::screens().size());
    controller->dismiss();
    // One push of the cursor per showing, undone once.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

namespace {

// Input as the window system hands it over: to the canvas's window, which passes it on to an open menu
// or the control holding the keyboard, as the app's windows do.
void sendMouse(QWindow* window, Qt::MouseButton button, QPoint local) {
    // Popups are placed and hit-tested in screen coordinates, so the event carries the global
    // point as well as the local one.
    const QPointF global = window->mapToGlobal(QPointF(local));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    // The buttons argument is the state after the event: the button itself on a press, none on its
    // release.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), global, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
    QCoreApplication::processEvents();
}

void sendKey(QWindow* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::processEvents();
}

// Looks for visible menus as well as the active popup, so a menu that lost its popup status but
// stayed on screen still counts as shown.
bool aMenuIsShown() {
    const auto windows = QApplication::topLevelWidgets();
    return QApplication::activePopupWidget() != nullptr || std::any_of(windows.begin(), windows.end(), [](QWidget* w) {
               return qobject_cast<QMenu*>(w) != nullptr && w->isVisible();
           });
}

} // namespace

// No menu runner is set here, so the right click opens the menu the way the controller does by
// itself. The two numbers in each case are the cancels and choices expected by its end; for
// "Escape twice" the first key leaves both at 0 and the second makes one cancel.
TEST_F(CrosshairController, EveryWayOfClosingTheOpenMenuLeavesTheAppRunningAndEndsAtMostOnce) {
    struct Case {
        const char* what;
        std::function<void(CrosshairController&, QWindow*)> close;
        int cancels;
        int chosen;
    };
    const std::vector<Case> cases = {
        {"Escape twice",
         [](CrosshairController& t, QWindow* window) {
             sendKey(window, Qt::Key_Escape);
             // The first closes the menu only.
             EXPECT_FALSE(aMenuIsShown());
             EXPECT_TRUE(t.controller->isPresented());
             EXPECT_FALSE(t.controller->isContextMenuOpen());
             sendKey(window, Qt::Key_Escape);
         },
         1, 0},
        {"Escape, then a click on the window",
         [](CrosshairController&, QWindow* window) {
             sendKey(window, Qt::Key_Escape);
             sendMouse(window, Qt::LeftButton, {150, 150});
         },
         0, 1},
        {"a click outside the menu, then Escape",
         [](CrosshairController& t, QWindow* window) {
             // Well away from the right click at {200, 200} that opened the menu.
             sendMouse(window, Qt::LeftButton, {20, 20});
             // The click only closes the menu: it chooses nothing and ends nothing.
             EXPECT_FALSE(aMenuIsShown());
             EXPECT_TRUE(t.controller->isPresented());
             EXPECT_TRUE(t.chosen.empty());
             EXPECT_EQ(t.cancels, 0);
             sendKey(window, Qt::Key_Escape);
         },
         1, 0},
        {"the hot key",
         [](CrosshairController&, QWindow* window) { sendKey(window, Qt::Key_X, Qt::AltModifier | Qt::MetaModifier); },
         1, 0},
        {"dismiss", [](CrosshairController& t, QWindow*) { t.controller->dismiss(); }, 1, 0},
        {"the controller going away", [](CrosshairController& t, QWindow*) { t.controller.reset(); }, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round needs its own controller, since the last case leaves the pointer null. The
        // shortcut handler belongs to the controller and so has to be installed again too.
        makeController();
        // As the app answers the hot key: the crosshair's toggle ends it.
        controller->setShortcutHandler([this](QKeyCombination key) {
            if (key.key() == Qt::Key_X && key.keyboardModifiers() == (Qt::AltModifier | Qt::MetaModifier)) {
                controller->dismiss();
            }
        });
        underPointer = editor;
        cancels = 0;
        chosen.clear();
        controller->present();
        // Turns null by itself when the window is destroyed, which is how the check at the end of
        // the round can tell without touching freed memory.
        QPointer<QWindow> window = canvas().windowHandle();
        ASSERT_NE(window, nullptr);

        sendMouse(window, Qt::RightButton, {200, 200});
        // The menu is open and the right click has returned: no loop of its own runs under the canvas.
        ASSERT_TRUE(aMenuIsShown());
        EXPECT_TRUE(controller->isContextMenuOpen());

        c.close(*this, window);
        // The deferred deletes are delivered first, then any events that the destruction posted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_FALSE(aMenuIsShown());
        EXPECT_EQ(cancels, c.cancels);
        EXPECT_EQ(chosen.size(), static_cast<std::size_t>(c.chosen));
        if (c.chosen > 0) {
            EXPECT_EQ(chosen.front().first, editor);
            EXPECT_EQ(chosen.front().second, KillAction::forceKill);
        }
        // After the case that destroys the controller there is nothing left to ask, so null passes
        // as well.
        EXPECT_TRUE(!controller || !controller->isPresented());
        // The canvases are gone with the menu.
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}
