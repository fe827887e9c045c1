#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Views/ScreenSupport/GlassSwitch.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zorv {
namespace {

// A focused switch wears a light ring around its track, apart from it, whether it is on or off: the
// place beside the left end of the track, where the ring passes, turns light.
TEST(GlassSwitch, AFocusedSwitchShowsALightRingBesideItsTrackOnOrOff) {
    testing::qtTestApplication();
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        QWidget window;
        QPalette dark = window.palette(); // the app's dark ground
        dark.setColor(QPalette::Window, Qt::black);
        window.setPalette(dark);
        auto* layout = new QVBoxLayout(&window);
        auto* other = new app::screen::GlassSwitch("Other", ZorvGlassTokens::success, &window);
        auto* toggle = new app::screen::GlassSwitch("Confirm before kill", ZorvGlassTokens::success, &window);
        toggle->setChecked(on);
        layout->addWidget(other);
        layout->addWidget(toggle);
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        // The ring's place: at the switch's left edge, half way down (the track's round end is beside it).
        const auto ringLightness = [toggle] {
            const QImage shot = toggle->grab().toImage();
            const qreal ratio = shot.devicePixelRatio();
            return shot.pixelColor(static_cast<int>(1.5 * ratio), static_cast<int>(toggle->height() / 2 * ratio))
                .lightnessF();
        };
        other->setFocus(Qt::TabFocusReason);
        const double unfocused = ringLightness();
        toggle->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(toggle->hasFocus());
        const double focused = ringLightness();
        EXPECT_LT(unfocused, 0.3);
        EXPECT_GT(focused, 0.8);
    }
}

} // namespace
} // namespace zorv
