#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvScrollBars.hpp"
#include "ZorvKitUI/Design/WidgetPixels.hpp"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace zorv {
namespace {

// Where the two bars of a glass scroll area meet, the corner is left clear, so the panel shows
// through as it does around the bars; outside the glass the toolkit still fills it.
TEST(ZorvGlassStyle, TheCornerBetweenTwoGlassBarsIsLeftClear) {
    testing::qtTestApplication();
    for (const bool glass : {true, false}) {
        SCOPED_TRACE(glass);
        QScrollArea area;
        area.setFrameShape(QFrame::NoFrame);
        auto* content = new QWidget;
        content->setFixedSize(800, 800);
        area.setWidget(content);
        area.resize(200, 160);
        if (glass) {
            zorvUseGlassScrollBars(area);
        }
        area.show();
        QApplication::processEvents();
        ASSERT_TRUE(area.horizontalScrollBar()->isVisible());
        ASSERT_TRUE(area.verticalScrollBar()->isVisible());
        const QImage image = testing::renderAlone(area);
        const double corner = testing::alphaAt(image, area.width() - 2, area.height() - 2);
        if (glass) {
            EXPECT_EQ(corner, 0.0);
        } else {
            EXPECT_GT(corner, 0.9);
        }
    }
}

} // namespace
} // namespace zorv
