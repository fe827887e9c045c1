#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvGlassInputField.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKitUI/Design/WidgetPixels.hpp"

#include <QLineEdit>
#include <gtest/gtest.h>

using zorv::testing::alphaAt;
using zorv::testing::renderAlone;

TEST(ZorvGlassInputField, DrawsGlassBehindTheTextInEveryState) {
    zorv::testing::qtTestApplication();
    QLineEdit field;
    field.setText("api key");
    zorv::zorvGlassInputField(field, 8, 10, 6);
    // Applying it again replaces the earlier look rather than stacking a second one.
    zorv::zorvGlassInputField(field, 8, 10, 6);
    EXPECT_FALSE(field.hasFrame());
    EXPECT_EQ(field.textMargins(), QMargins(10, 6, 10, 6));
    EXPECT_EQ(field.palette().color(QPalette::Text), zorv::toQColor(zorv::ZorvGlassTokens::textPrimary));
    field.resize(200, 32);

    const QImage resting = renderAlone(field);
    // Fill inside (clear of the text, which starts after the padding), border on the edge over the fill.
    EXPECT_NEAR(alphaAt(resting, 190, 16), 0.10, 0.01);
    EXPECT_NEAR(alphaAt(resting, 100, 0), 0.14 + 0.10 * (1 - 0.14), 0.02);
    // Corners are rounded off.
    EXPECT_EQ(alphaAt(resting, 0, 0), 0.0);

    for (const char* state : {"disabled", "read-only"}) {
        SCOPED_TRACE(state);
        QLineEdit other;
        other.setText("api key");
        zorv::zorvGlassInputField(other, 8, 10, 6);
        other.resize(200, 32);
        if (std::string(state) == "disabled") {
            other.setEnabled(false);
        } else {
            other.setReadOnly(true);
        }
        const QImage image = renderAlone(other);
        EXPECT_EQ(image.pixelColor(190, 16), resting.pixelColor(190, 16));
        EXPECT_EQ(image.pixelColor(100, 0), resting.pixelColor(100, 0));
    }
}
