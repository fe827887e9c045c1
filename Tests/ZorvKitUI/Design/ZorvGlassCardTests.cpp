/*
 * Tests the glass shapes by asking which points their paths contain, and the card by its child's
 * geometry and the pixels it paints. The content is hidden before each rendering, so the samples
 * show the card's own fill and border alone. The repaint test first matches a whole rendering to a
 * reference painted directly with the same radius and tokens, then compares each part with that
 * reference.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvGlassCard.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKitUI/Design/WidgetPixels.hpp"

#include <QLabel>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using zorv::ZorvGlassShape;

TEST(ZorvGlassShape, ContinuousCornersStayInsideAndCapsuleEndsAreHalfCircles) {
    const QRectF rect(0, 0, 100, 40);
    const QPainterPath rounded = ZorvGlassShape::roundedRect(rect, 10);
    EXPECT_EQ(rounded.boundingRect(), rect);
    EXPECT_TRUE(rounded.contains(QPointF(50, 0.5)));
    EXPECT_FALSE(rounded.contains(QPointF(1, 1)));
    // The corner reaches as deep along the diagonal as a circular corner of the same radius.
    const double depth = 10 * (1 - 1 / std::sqrt(2.0));
    // The depth is about 2.93, so the points tested lie at about 3.23, inside, and 2.63, outside.
    EXPECT_TRUE(rounded.contains(QPointF(depth + 0.3, depth + 0.3)));
    EXPECT_FALSE(rounded.contains(QPointF(depth - 0.3, depth - 0.3)));

    const QPainterPath capsule = ZorvGlassShape::capsule(rect);
    // The angle runs from the top of the left end, through its leftmost point at 90 degrees, into
    // the lower half at 135. The circle's centre is 20, 20 and its radius half the height; each
    // point is tested 3% of that radius, 0.6, to either side of the curve.
    for (const double degrees : {30.0, 45.0, 60.0, 90.0, 135.0}) {
        const double angle = degrees * M_PI / 180;
        const QPointF onCircle(20 - 20 * std::sin(angle), 20 - 20 * std::cos(angle));
        const QPointF inward = (QPointF(20, 20) - onCircle) * 0.03;
        EXPECT_TRUE(capsule.contains(onCircle + inward)) << degrees;
        EXPECT_FALSE(capsule.contains(onCircle - inward)) << degrees;
    }
}

TEST(ZorvGlassCard, PadsItsContentOnAFaintGlassFill) {
    zorv::testing::qtTestApplication();
    int built = 0;
    zorv::ZorvGlassCard card(14, 12, [&] {
        ++built;
        return new QLabel("Guarded processes");
    });
    EXPECT_EQ(built, 1);
    ASSERT_NE(card.content(), nullptr);
    // Being a child of the card, the label the builder made with new is deleted along with it.
    EXPECT_EQ(card.content()->parentWidget(), &card);
    card.resize(240, 80);
    // Qt holds back layout work for a widget that is not shown, so the geometry below is read only
    // after this.
    card.show();
    EXPECT_EQ(card.content()->geometry(), QRect(14, 14, 240 - 28, 80 - 28));

    card.content()->hide(); // only the card's own painting
    const QImage image = zorv::testing::renderAlone(card);
    EXPECT_NEAR(zorv::testing::alphaAt(image, 120, 40), 0.06, 0.01);
    // The border lies over the fill: 0.14 + 0.06 * 0.86 is about 0.19, at the top edge as at the
    // right.
    EXPECT_NEAR(zorv::testing::alphaAt(image, 120, 0), 0.14 + 0.06 * (1 - 0.14), 0.02);
    EXPECT_NEAR(zorv::testing::alphaAt(image, 239, 40), 0.14 + 0.06 * (1 - 0.14), 0.02);
    EXPECT_EQ(zorv::testing::alphaAt(image, 0, 0), 0.0);
    EXPECT_EQ(built, 1);
}

// A repaint of part of the card (a figure inside it changed) puts down the pixels a whole paint puts
// there: well inside, at a corner and across the border alike.
TEST(ZorvGlassCard, APartRepaintedShowsWhatTheWholeCardShowsThere) {
    zorv::testing::qtTestApplication();
    zorv::ZorvGlassCard card(14, 12, [] { return new QLabel("Guarded processes"); });
    card.resize(240, 120);
    card.content()->hide();
    QImage whole(card.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is compared and copied.
        QPainter painter(&whole);
        ZorvGlassShape::fillAndStrokeBorder(painter, QRectF(whole.rect()), 12,
                                            zorv::toQColor(zorv::ZorvGlassTokens::surface1),
                                            zorv::toQColor(zorv::ZorvGlassTokens::borderSubtle));
    }
    EXPECT_EQ(zorv::testing::renderAlone(card), whole);
    // Well inside; a label at the padding; at the edge; touching the border; in and beside a corner.
    for (const QRect& part :
         {QRect(60, 40, 90, 20), QRect(14, 14, 212, 92), QRect(2, 50, 20, 10), QRect(200, 60, 38, 14),
          QRect(1, 50, 10, 10), QRect(0, 50, 10, 10), QRect(3, 3, 6, 6), QRect(100, 0, 40, 12), QRect(230, 50, 10, 20),
          QRect(0, 0, 30, 30), QRect(14, 3, 10, 10), QRect(18, 3, 10, 10), QRect(222, 104, 16, 14)}) {
        SCOPED_TRACE(
            QString("%1,%2 %3x%4").arg(part.x()).arg(part.y()).arg(part.width()).arg(part.height()).toStdString());
        QImage painted(card.size(), QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        // Rendering starts at the offset given, so passing the part's own corner keeps it at its
        // place in the image. The flags leave out the window background, which would otherwise be
        // painted beneath the glass.
        card.render(&painted, part.topLeft(), QRegion(part), QWidget::DrawChildren);
        EXPECT_EQ(painted.copy(part), whole.copy(part));
    }
}
