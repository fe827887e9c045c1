#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvChip.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKitUI/Design/WidgetPixels.hpp"

#include <QFontMetricsF>
#include <cmath>
#include <gtest/gtest.h>

using zorv::ZorvChip;
using zorv::ZorvChipLook;

// Each bar's look sizes its chips by its own font and padding, a symbol adds its room, and an active
// chip's semibold title makes it wider.
TEST(ZorvChip, SizesToItsTitleInItsLook) {
    zorv::testing::qtTestApplication();
    struct Case {
        const char* name;
        ZorvChipLook look;
        bool symbol;
    };
    const Case cases[] = {
        {"process list", {10, 9, 4, 0.75}, false},
        {"startup", {10, 10, 5, 0.8}, false},
        {"analytics", {10, 9, 5, 0.8}, true},
        {"larger text", {13, 10, 5, 0.8}, false},
    };
    const QString title = QStringLiteral("High RAM (≥300MB)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZorvChip chip(title, c.look);
        if (c.symbol) {
            chip.setSymbol("cpu");
        }
        const QFontMetricsF metrics(zorv::zorvSystemFont(c.look.fontSize, QFont::Medium));
        const qreal symbolRoom = c.symbol ? 15 : 0;
        EXPECT_EQ(chip.sizeHint(), QSize(static_cast<int>(std::ceil(symbolRoom + metrics.horizontalAdvance(title) +
                                                                    2 * c.look.horizontalPadding)),
                                         static_cast<int>(std::ceil(metrics.height() + 2 * c.look.verticalPadding))));
        const int inactiveWidth = chip.sizeHint().width();
        chip.setActive(true);
        EXPECT_GT(chip.sizeHint().width(), inactiveWidth);
    }
}

// The outline is drawn inside the capsule's edge: an active chip's top edge is the accent at the
// look's outline opacity over its tinted fill; an inactive one is not the accent at all.
TEST(ZorvChip, OutlinesAnActiveChipWithTheAccentAtItsLooksOpacity) {
    zorv::testing::qtTestApplication();
    const QColor accent = zorv::toQColor(zorv::ZorvProductPalette::deepCrimson.accentColor());
    for (const double opacity : {0.75, 0.8}) {
        SCOPED_TRACE(opacity);
        ZorvChip chip(QStringLiteral("All"), ZorvChipLook{10, 10, 5, opacity});
        chip.setActive(true);
        chip.resize(chip.sizeHint());
        const QColor edge = zorv::testing::renderAlone(chip).pixelColor(chip.width() / 2, 0);
        // The border over the 0.28 fill, both in the accent.
        EXPECT_NEAR(edge.alphaF(), opacity + 0.28 * (1 - opacity), 0.02);
        EXPECT_NEAR(edge.red(), accent.red(), 3);
        EXPECT_NEAR(edge.green(), accent.green(), 3);
        EXPECT_NEAR(edge.blue(), accent.blue(), 3);
        chip.setActive(false);
        chip.resize(chip.sizeHint());
        const QColor resting = zorv::testing::renderAlone(chip).pixelColor(chip.width() / 2, 0);
        EXPECT_LT(resting.alphaF(), edge.alphaF());
        EXPECT_NE(resting.rgb(), edge.rgb());
    }
}
