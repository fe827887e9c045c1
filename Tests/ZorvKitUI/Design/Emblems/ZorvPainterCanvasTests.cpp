#include "ZorvKit/Design/Emblems/ZorvEmblemPath.hpp"
#include "ZorvKit/Design/Emblems/ZorvPainterCanvas.hpp"

#include <QPainterPath>
#include <gtest/gtest.h>

using zorv::ZorvEmblemPath;
using zorv::ZorvPainterCanvas;

namespace {

void expectPoint(const QPointF& actual, zorv::ZorvEmblemPoint expected, const char* where, double tolerance = 0.01) {
    EXPECT_NEAR(actual.x(), expected.x, tolerance) << where;
    EXPECT_NEAR(actual.y(), expected.y, tolerance) << where;
}

struct ArcCase {
    double start;
    double end;
    double sweep;
};

} // namespace

// Artwork angles grow towards +y, which in Qt's y-down space is clockwise, while Qt's own arc angles
// grow anticlockwise: an arc must start, pass and end where the artwork says.
TEST(ZorvPainterCanvas, ArcsTurnThroughIncreasingArtworkAngles) {
    for (const auto& [start, end, sweep] :
         {ArcCase{-145, -20, 125}, ArcCase{45, 280, 235}, ArcCase{-42, 242, 284}, ArcCase{35, 160, 125}}) {
        SCOPED_TRACE(std::to_string(start) + " to " + std::to_string(end));
        const QPainterPath path = ZorvPainterCanvas::toPainterPath(ZorvEmblemPath::arcPath(50, 50, 24, start, end));
        expectPoint(path.pointAtPercent(0), ZorvEmblemPath::pointOnCircle(50, 50, 24, start), "start");
        // Qt finds the half-way point by length along its curve segments, a fraction of a unit off the
        // true middle; an arc turning the wrong way would miss it by tens of units.
        expectPoint(path.pointAtPercent(0.5), ZorvEmblemPath::pointOnCircle(50, 50, 24, start + sweep / 2), "middle",
                    0.5);
        expectPoint(path.currentPosition(), ZorvEmblemPath::pointOnCircle(50, 50, 24, end), "end");
    }
}

TEST(ZorvPainterCanvas, ConvertArrowArcLiesAboveTheCentreAndEndsAtTheUpperRight) {
    const QPainterPath path = ZorvPainterCanvas::toPainterPath(ZorvEmblemPath::arcPath(50, 50, 24, -145, -20));
    EXPECT_LT(path.boundingRect().bottom(), 50);
    EXPECT_NEAR(path.currentPosition().x(), 72.55, 0.01);
    EXPECT_NEAR(path.currentPosition().y(), 41.79, 0.01);
}

TEST(ZorvPainterCanvas, AnArcAfterAPointIsJoinedByALine) {
    ZorvEmblemPath path;
    path.moveTo(10, 50).arc(50, 50, 20, 180, 270);
    const QPainterPath converted = ZorvPainterCanvas::toPainterPath(path);
    ASSERT_GE(converted.elementCount(), 2);
    EXPECT_EQ(converted.elementAt(0).type, QPainterPath::MoveToElement);
    EXPECT_EQ(converted.elementAt(1).type, QPainterPath::LineToElement);
    expectPoint(converted.elementAt(1), {30, 50}, "joined at the arc's start");
    expectPoint(converted.currentPosition(), {50, 30}, "end");
}

TEST(ZorvPainterCanvas, FillsUseTheNonZeroRule) {
    EXPECT_EQ(ZorvPainterCanvas::toPainterPath(ZorvEmblemPath::roundedRect(1, 2, 3, 4, 1)).fillRule(), Qt::WindingFill);
}

TEST(ZorvEmblemPath, ArcSweepRunsForwardRoundTheCircle) {
    EXPECT_DOUBLE_EQ(ZorvEmblemPath::arcSweep(10, 170), 160);
    EXPECT_DOUBLE_EQ(ZorvEmblemPath::arcSweep(170, 10), 200);
    EXPECT_DOUBLE_EQ(ZorvEmblemPath::arcSweep(0, 360), 360);
    EXPECT_DOUBLE_EQ(ZorvEmblemPath::arcSweep(30, 30), 0);
}
