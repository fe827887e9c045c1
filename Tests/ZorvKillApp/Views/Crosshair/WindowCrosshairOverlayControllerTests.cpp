#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Views/Crosshair/CrosshairCanvasView.hpp"
#include "ZorvKillApp/Views/Crosshair/WindowCrosshairOverlayController.hpp"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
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
        zorv::testing::qtTestApplication();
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
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs the right-click menu by choosing the item with this text (none: closes it without a choice).
    void chooseInMenu(std::optional<QString> text) {
        controller->setMenuRunner([this, text](QMenu& menu, QPoint) {
            for (QAction* action : menu.actions()) {
                menuTexts.push_back(action->text());
            }
            for (QAction* action : menu.actions()) {
                if (text && action->text() == *text) {
                    action->trigger();
                }
            }
        });
    }

    CrosshairCanvasView& canvas() { return *controller->canvases().at(0); }

    std::optional<CrosshairTarget> underPointer;
    std::vector<std::pair<CrosshairTarget, KillAction>> chosen;
    int cancels = 0;
    bool presentedWhenTold = true;
    std::vector<QString> menuTexts;
    std::unique_ptr<WindowCrosshairOverlayController> controller;
};

const CrosshairTarget editor{{42, 4120, "Editor", "Report.txt", {}, {100, 100, 300, 200}}, 987654};

} // namespace

TEST_F(CrosshairController, ALeftClickChoosesTheForceKillOfTheWindowUnderThePointer) {
    underPointer = editor;
    controller->present();
    ASSERT_TRUE(controller->isPresented());
    EXPECT_EQ(controller->canvases().size(), QGuiApplication::screens().size());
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

TEST_F(CrosshairController, TheRightClickMenuChoosesAnActionOrLeavesTheCrosshairUp) {
    underPointer = editor;
    controller->present();

    // Closed without a choice: still up, same target, tracking again.
    chooseInMenu(std::nullopt);
    canvas().onRightClick({200, 200});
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
