/*
 * Checks how the app's main window is found and fronted, and what happens when the app is
 * reopened. A floating panel must not be mistaken for the main window, while a hidden or minimised
 * main window still counts. The tests use real windows, so the event queue is drained after each
 * change and before its effect is read.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKit/UI/ZorvAppActivationDelegate.hpp"
#include "ZorvKit/UI/ZorvFloatingPanel.hpp"
#include "ZorvKit/UI/ZorvNotificationCenter.hpp"

#include <QApplication>
#include <QMainWindow>
#include <gtest/gtest.h>

using zorv::ZorvAppActivationDelegate;

namespace {

// Handling one event can queue others, such as the activation that follows showing a window, so a
// single pass may not be enough. The rounds are fixed in number; this does not wait for a
// condition.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

} // namespace

TEST(ZorvAppActivationDelegate, WithOnlyPanelsNothingIsFronted) {
    zorv::testing::qtTestApplication();
    zorv::ZorvFloatingPanel panel;
    panel.resize(200, 100);
    // The panel exists but is no candidate, so the lookup gives null, and the call after it must
    // leave the panel hidden.
    EXPECT_EQ(ZorvAppActivationDelegate::studioWindow(), nullptr);
    ZorvAppActivationDelegate::bringStudioWindowToFront();
    settle();
    EXPECT_FALSE(panel.isVisible());
}

TEST(ZorvAppActivationDelegate, BringsAHiddenOrMinimisedMainWindowBack) {
    zorv::testing::qtTestApplication();
    zorv::ZorvFloatingPanel panel;
    panel.resize(200, 100);
    panel.show();
    QMainWindow window;
    window.resize(400, 300);
    // The panel is on screen and the window is not, so the choice goes by the kind of window and
    // not by visibility.
    EXPECT_EQ(ZorvAppActivationDelegate::studioWindow(), &window);

    // Never shown (or ordered out) still counts: it is brought back.
    ZorvAppActivationDelegate::bringStudioWindowToFront();
    settle();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &window);

    window.showMinimized();
    settle();
    ZorvAppActivationDelegate::bringStudioWindowToFront();
    settle();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_EQ(QApplication::activeWindow(), &window);
    window.hide();
    panel.hide();
}

TEST(ZorvAppActivationDelegate, ReopenFrontsAVisibleWindowOrAsksForTheStudio) {
    zorv::testing::qtTestApplication();
    QMainWindow window;
    window.resize(400, 300);
    QObject context;
    int posts = 0;
    zorv::ZorvNotificationCenter::defaultCenter().observe(zorv::zorvReopenStudioWindow, &context, [&] { ++posts; });
    ZorvAppActivationDelegate delegate;

    // False says that no window is visible, which leads to the post; with true below, the window
    // itself is restored and the count stays at 1.
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(false));
    EXPECT_EQ(posts, 1);
    // Posting is all it does: the studio window stays hidden until someone answers.
    EXPECT_FALSE(window.isVisible());

    window.show();
    settle();
    window.showMinimized();
    settle();
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(true));
    settle();
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(window.isMinimized());
    window.hide();

    // Other names do not reach the observer.
    zorv::ZorvNotificationCenter::defaultCenter().post("com.vantorel.somethingElse");
    EXPECT_EQ(posts, 1);
}

TEST(ZorvAppActivationDelegate, LaunchLineNamesAppVersionAndSystem) {
    EXPECT_EQ(ZorvAppActivationDelegate::launchMessage("ZorvKill", "1.0.0", "100", "Debian GNU/Linux 12"),
              "ZorvKill v1.0.0 (100) launched (Debian GNU/Linux 12)");
    EXPECT_EQ(zorv::zorvReopenStudioWindow, QStringLiteral("com.vantorel.reopenStudioWindow"));
}
