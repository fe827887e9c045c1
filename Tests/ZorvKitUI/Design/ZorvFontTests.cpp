#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"

#include <QFontInfo>
#include <gtest/gtest.h>

// The design's points are logical pixels: at the reference resolution a 13-point font is 13 pixels,
// not the 17 that 13 of Qt's 1/72-inch points would make.
TEST(ZorvFont, DesignPointsAreLogicalPixelsAtTheReferenceResolution) {
    zorv::testing::qtTestApplication();
    for (const double points : {12.0, 13.0, 16.0}) {
        const QFont font = zorv::zorvSystemFont(points, QFont::DemiBold);
        EXPECT_EQ(QFontInfo(font).pixelSize(), static_cast<int>(points)) << points;
        EXPECT_EQ(font.weight(), QFont::DemiBold);
    }
}
