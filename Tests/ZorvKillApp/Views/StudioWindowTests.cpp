/*
 * Checks the studio window as a user meets it: its opening size and background, its return after
 * being closed, and its menu bar and header row. Each test first makes sure the Qt application
 * exists, since widgets cannot be created without one. Showing, activation and layout finish in
 * the event loop, so the tests turn it before looking at their results.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Views/StudioWindow.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/UI/ZorvAppActivationDelegate.hpp"
#include "ZorvKit/UI/ZorvAppMenuController.hpp"
#include "ZorvKit/UI/ZorvNotificationCenter.hpp"
#include "ZorvKit/UI/ZorvUnifiedHeaderBar.hpp"

#include <QApplication>
#include <QMenuBar>

#include <gtest/gtest.h>

using zorv::app::StudioWindow;

TEST(StudioWindow, TitleSizeAndGround) {
    zorv::testing::qtTestApplication();
    StudioWindow window;
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("ZorvKill — by Vantorel"));
    EXPECT_EQ(window.size(), QSize(1260, 790));
    EXPECT_EQ(window.objectName(), "studio");
    auto* ground = qobject_cast<zorv::ZorvGroundBackground*>(window.centralWidget());
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->productPalette(), zorv::ZorvProductPalette::deepCrimson);
    // The content keeps its minimum: the window cannot be made smaller than 880 × 620.
    window.resize(400, 300);
    EXPECT_GE(window.width(), 880);
    EXPECT_GE(window.height(), 620);

    window.hide();
    window.bringToFront();
    EXPECT_TRUE(window.isVisible());
}

TEST(StudioWindow, TheReopenAnnouncementBringsTheHiddenWindowBack) {
    zorv::testing::qtTestApplication();
    StudioWindow window;
    window.show();
    QApplication::processEvents();
    // Closing hides the window but does not destroy it; the object lives on the stack and can
    // still receive the announcement.
    window.close();
    ASSERT_FALSE(window.isVisible());
    zorv::ZorvNotificationCenter::defaultCenter().post(zorv::zorvReopenStudioWindow);
    // Activation is confirmed by the window system through events, so one turn may not be enough.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &window);
    window.hide();
}

TEST(StudioWindow, CarriesTheMenuBarAndTheHeaderRow) {
    zorv::testing::qtTestApplication();
    // The language is global state: set before the window is built, and put back to English below
    // so later tests do not start in Turkish.
    zorv::ZorvLanguage::setCurrent(zorv::ZorvLanguage::en);
    StudioWindow window;
    ASSERT_NE(window.menuBar(), nullptr);
    EXPECT_EQ(window.menuBar(), window.menuController().mainMenu());
    QStringList titles;
    for (QAction* top : window.menuBar()->actions()) {
        titles << top->text();
    }
    // Each title carries its own Alt+letter.
    EXPECT_EQ(titles, (QStringList{"&ZorvKill", "&Edit", "&Window"}));

    // The menu titles follow the language at once.
    zorv::ZorvLanguage::setCurrent(zorv::ZorvLanguage::tr);
    QApplication::processEvents();
    EXPECT_EQ(window.menuBar()->actions().at(1)->text(), QString::fromUtf8("&Düzen"));
    EXPECT_EQ(window.menuBar()->actions().at(0)->text(), "&ZorvKill");
    zorv::ZorvLanguage::setCurrent(zorv::ZorvLanguage::en);

    EXPECT_NE(zorv::zorvTitlebar::unifiedToolbar(window), nullptr);
    window.show();
    QApplication::processEvents();
    // Measured after showing, once the layout has run: the header must begin exactly where the
    // central widget does, with no gap above it.
    EXPECT_EQ(window.headerBar().mapTo(&window, QPoint(0, 0)).y(), window.centralWidget()->y());
    EXPECT_GE(window.headerBar().height(), 52);
    window.hide();
}
