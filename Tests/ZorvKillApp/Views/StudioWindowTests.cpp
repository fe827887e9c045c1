#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Views/StudioWindow.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"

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
