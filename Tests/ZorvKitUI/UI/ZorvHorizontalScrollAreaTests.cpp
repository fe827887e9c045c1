#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvChip.hpp"
#include "ZorvKit/UI/ZorvHorizontalScrollArea.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <vector>

using namespace zorv;

namespace {

// A strip 200 wide over a row of `width`.
struct Strip {
    explicit Strip(int width) {
        auto* row = new QWidget;
        row->setMinimumWidth(width);
        row->setFixedHeight(24);
        row->setAutoFillBackground(true);
        QPalette opaque = row->palette();
        opaque.setColor(QPalette::Window, Qt::blue);
        row->setPalette(opaque);
        area.setWidget(row);
        area.resize(200, 24);
        area.show();
        QApplication::processEvents();
    }

    bool wheel(QPoint angle) {
        QWheelEvent event(QPointF(100, 12), area.viewport()->mapToGlobal(QPointF(100, 12)), QPoint(), angle,
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area.viewport(), &event);
        return event.isAccepted();
    }

    void mouse(QEvent::Type type, int x, Qt::MouseButtons held) {
        const QPointF at(x, 12);
        QMouseEvent event(type, at, area.viewport()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(area.viewport(), &event);
    }

    int offset() const { return area.horizontalScrollBar()->value(); }

    QApplication& application = zorv::testing::qtTestApplication(); // before any widget
    ZorvHorizontalScrollArea area;
};

} // namespace

// A row wider than the strip scrolls sideways by either wheel direction and by a drag of the
// background, never by a click; the strip shows no bars and is no stop of the keyboard.
TEST(ZorvHorizontalScrollArea, AnOverflowingRowScrollsByWheelAndDrag) {
    Strip strip(600);
    ASSERT_TRUE(strip.area.overflows());
    EXPECT_EQ(strip.area.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(strip.area.horizontalScrollBar()->isVisible());

    EXPECT_TRUE(strip.wheel(QPoint(0, -120))); // one notch down goes right
    EXPECT_EQ(strip.offset(), 40);
    EXPECT_TRUE(strip.wheel(QPoint(120, 0))); // a sideways notch goes back
    EXPECT_EQ(strip.offset(), 0);

    const int distance = QApplication::startDragDistance();
    strip.mouse(QEvent::MouseButtonPress, 150, Qt::LeftButton);
    strip.mouse(QEvent::MouseButtonRelease, 150, Qt::NoButton);
    EXPECT_EQ(strip.offset(), 0) << "a click does not scroll";
    strip.mouse(QEvent::MouseButtonPress, 150, Qt::LeftButton);
    strip.mouse(QEvent::MouseMove, 150 - distance, Qt::LeftButton);
    strip.mouse(QEvent::MouseMove, 70, Qt::LeftButton);
    strip.mouse(QEvent::MouseButtonRelease, 70, Qt::NoButton);
    EXPECT_EQ(strip.offset(), 80) << "the row follows the pointer";
}

// An edge past which the row goes on fades out, so a control cut there shows that there is more;
// a row that fits is drawn whole to both edges.
TEST(ZorvHorizontalScrollArea, TheEdgesPastWhichTheRowGoesOnFadeOut) {
    // How opaque the strip draws itself at each column: near its left edge, its middle, its right edge.
    const auto alphas = [](ZorvHorizontalScrollArea& area) {
        QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        area.render(&image);
        return std::vector<int>{qAlpha(image.pixel(1, 12)), qAlpha(image.pixel(100, 12)), qAlpha(image.pixel(198, 12))};
    };
    Strip fits(150);
    fits.area.resize(150, 24);
    QApplication::processEvents();
    ASSERT_FALSE(fits.area.overflows());
    EXPECT_EQ(alphas(fits.area), (std::vector<int>{255, 255, 0})) << "drawn whole, up to its own width";

    Strip strip(600);
    const auto atStart = alphas(strip.area);
    EXPECT_EQ(atStart[0], 255);
    EXPECT_EQ(atStart[1], 255);
    EXPECT_LT(atStart[2], 64) << "more lies to the right";
    strip.wheel(QPoint(0, -120));
    const auto between = alphas(strip.area);
    EXPECT_LT(between[0], 64);
    EXPECT_LT(between[2], 64);
    strip.area.horizontalScrollBar()->setValue(strip.area.horizontalScrollBar()->maximum());
    const auto atEnd = alphas(strip.area);
    EXPECT_LT(atEnd[0], 64) << "more lies to the left";
    EXPECT_EQ(atEnd[1], 255);
    EXPECT_EQ(atEnd[2], 255);
}

// A row that fits leaves the wheel to what lies behind the strip.
TEST(ZorvHorizontalScrollArea, ARowThatFitsTakesNoWheel) {
    Strip strip(150);
    EXPECT_FALSE(strip.area.overflows());
    EXPECT_FALSE(strip.wheel(QPoint(0, -120)));
    EXPECT_EQ(strip.offset(), 0);
}

// A chip that takes the keyboard's focus beyond the strip's edge is scrolled into view, whichever
// way the focus walks.
TEST(ZorvHorizontalScrollArea, AChipTakingTheFocusIsScrolledIntoView) {
    zorv::testing::qtTestApplication();
    ZorvHorizontalScrollArea area;
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    std::vector<ZorvChip*> chips;
    for (int i = 0; i < 8; ++i) {
        chips.push_back(new ZorvChip(QStringLiteral("Filter number %1").arg(i), {}, row));
        layout->addWidget(chips.back());
    }
    area.setWidget(row);
    area.resize(200, row->sizeHint().height());
    area.show();
    area.activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(area.overflows());

    const auto shownWhole = [&area](QWidget* chip) {
        const QRect inViewport(chip->mapTo(area.viewport(), QPoint(0, 0)), chip->size());
        return area.viewport()->rect().contains(inViewport);
    };
    ASSERT_FALSE(shownWhole(chips.back()));
    chips.back()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(chips.back()->hasFocus());
    EXPECT_TRUE(shownWhole(chips.back()));
    EXPECT_GT(area.horizontalScrollBar()->value(), 0);

    chips.front()->setFocus(Qt::BacktabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(shownWhole(chips.front()));
}
