/*
 * Feeds tables of plain child sizes to the static measuring and placing functions, then runs a
 * real layout over child widgets and reads back their geometry. Measuring breaks a line as soon as
 * a child passes the width, while placing allows half a point more, so near the edge the two
 * tables expect different breaks for the same sizes. The widget tests keep one layout through
 * several setter and setGeometry calls, so later expectations rest on the spacings and switches
 * set before them.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvFlowLayout.hpp"

#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using zorv::ZorvFlowLayout;

namespace {

struct MeasureCase {
    const char* name;
    // No value means an open width, where the result is as wide as its widest line. A finite value
    // comes back as the width even when the lines are shorter or a child overflows.
    std::optional<qreal> proposedWidth;
    std::vector<QSizeF> sizes;
    qreal spacing;
    qreal lineSpacing;
    QSizeF expected;
};

struct PlaceCase {
    const char* name;
    // The expected origins share the coordinates of these bounds, so bounds at 10, 20 put the
    // first child at 10, 20.
    QRectF bounds;
    std::vector<QSizeF> sizes;
    qreal spacing;
    qreal lineSpacing;
    std::vector<QPointF> expected;
};

const qreal infinity = std::numeric_limits<qreal>::infinity();

} // namespace

TEST(ZorvFlowLayout, MeasuresLinesAsTheyBreak) {
    const std::vector<MeasureCase> cases = {
        {"no children, finite width", 120.0, {}, 8, 6, {120, 0}},
        {"no children, open width", std::nullopt, {}, 8, 6, {0, 0}},
        {"one short line keeps the finite width", 300.0, {{40, 20}, {50, 24}}, 8, 6, {300, 24}},
        {"open width is the widest line, without trailing spacing", std::nullopt, {{40, 20}, {50, 24}}, 8, 6, {98, 24}},
        {"infinity counts as open", infinity, {{40, 20}, {50, 24}}, 8, 6, {98, 24}},
        // 40 + 8 + 50 = 98 > 90: the second child opens a line; one break adds lineSpacing once.
        {"breaks when x + w exceeds the width", 90.0, {{40, 20}, {50, 24}}, 8, 6, {90, 20 + 6 + 24}},
        {"exact fit stays on the line", 98.0, {{40, 20}, {50, 24}}, 8, 6, {98, 24}},
        {"a hair over breaks when measuring", 97.75, {{40, 20}, {50, 24}}, 8, 6, {97.75, 50}},
        // A child wider than the width that starts a line stays there; the next one breaks.
        {"too wide child starts its line and overflows",
         60.0,
         {{100, 10}, {20, 12}, {20, 14}},
         4,
         2,
         {60, 10 + 2 + 14}},
        {"three lines add two line spacings", 50.0, {{30, 10}, {30, 10}, {30, 10}}, 5, 3, {50, 36}},
        {"line height is the tallest child", 100.0, {{10, 5}, {10, 30}, {10, 7}}, 0, 9, {100, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QSizeF size = ZorvFlowLayout::sizeThatFits(c.proposedWidth, c.sizes, c.spacing, c.lineSpacing);
        EXPECT_DOUBLE_EQ(size.width(), c.expected.width());
        EXPECT_DOUBLE_EQ(size.height(), c.expected.height());
    }
}

// In the second case the right edge is 10 + 90 = 100. The first two children end at 50 and 98, the
// third would start at 106, so it returns to x 10 at y 20 + 30 + 6 = 56, below the taller of the
// two.
TEST(ZorvFlowLayout, PlacesChildrenFromTheBoundsOrigin) {
    const std::vector<PlaceCase> cases = {
        {"one line from the minimum corner", {10, 20, 200, 50}, {{40, 20}, {50, 24}}, 8, 6, {{10, 20}, {58, 20}}},
        {"break returns to the minimum x below the tallest of the line",
         {10, 20, 90, 50},
         {{40, 20}, {40, 30}, {30, 10}},
         8,
         6,
         {{10, 20}, {58, 20}, {10, 56}}},
        // Ends 0.25 beyond the right edge: measuring breaks here, placing keeps the line.
        {"half a point of grace", {0, 0, 97.75, 50}, {{40, 20}, {50, 24}}, 8, 6, {{0, 0}, {48, 0}}},
        {"more than half a point breaks", {0, 0, 97.4, 50}, {{40, 20}, {50, 24}}, 8, 6, {{0, 0}, {0, 26}}},
        {"too wide child at the start of a line stays",
         {0, 0, 60, 50},
         {{100, 10}, {20, 12}, {20, 14}},
         4,
         2,
         {{0, 0}, {0, 12}, {24, 12}}},
        {"too wide child after others moves down, then overflows",
         {0, 0, 60, 50},
         {{20, 10}, {100, 12}, {20, 14}},
         4,
         2,
         {{0, 0}, {0, 12}, {0, 26}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto origins = ZorvFlowLayout::placeSubviews(c.bounds, c.sizes, c.spacing, c.lineSpacing);
        // An assertion, not an expectation: the loop indexes both lists by the same counter and
        // would read past the end of a shorter expected list.
        ASSERT_EQ(origins.size(), c.expected.size());
        for (std::size_t i = 0; i < origins.size(); ++i) {
            EXPECT_DOUBLE_EQ(origins[i].x(), c.expected[i].x()) << "child " << i;
            EXPECT_DOUBLE_EQ(origins[i].y(), c.expected[i].y()) << "child " << i;
        }
    }
}

namespace {

// A bare QWidget has no size hint of its own, so the fixed size is what the layout takes as its
// ideal size. The parent owns the returned child.
QWidget* fixedChild(QWidget& parent, ZorvFlowLayout& layout, int width, int height) {
    auto* child = new QWidget(&parent);
    child->setFixedSize(width, height);
    layout.addWidget(child);
    return child;
}

} // namespace

TEST(ZorvFlowLayout, LaysOutWidgetsAtTheirIdealSizeAndSkipsHiddenOnes) {
    zorv::testing::qtTestApplication();
    QWidget container;
    auto* layout = new ZorvFlowLayout(8, 6, &container);
    QWidget* a = fixedChild(container, *layout, 40, 20);
    QWidget* hidden = fixedChild(container, *layout, 500, 500);
    QWidget* b = fixedChild(container, *layout, 50, 24);
    QWidget* c = fixedChild(container, *layout, 30, 10);
    // The container is never shown, so none of the children is visible on screen. The layout has
    // to go by this explicit hide, or it would skip the other three as well.
    hidden->hide();

    // The hidden child adds neither its 500 points nor a second gap between its neighbours.
    EXPECT_EQ(layout->sizeHint(), QSize(40 + 8 + 50 + 8 + 30, 24));
    EXPECT_TRUE(layout->hasHeightForWidth());
    // The first two end at 40 + 8 + 50 = 98 and fit in 100; the third would start at 106 and opens
    // a second line.
    EXPECT_EQ(layout->heightForWidth(100), 24 + 6 + 10);
    EXPECT_EQ(layout->minimumSize().width(), 50);

    layout->setGeometry(QRect(0, 0, 100, 60));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 40, 20));
    EXPECT_EQ(b->geometry(), QRect(48, 0, 50, 24));
    EXPECT_EQ(c->geometry(), QRect(0, 30, 30, 10));

    // Both spacings stay in force for the right-to-left checks below, which is why those use a gap
    // of 2 and no space between lines.
    layout->setLineSpacing(0);
    layout->setItemSpacing(2);
    layout->setGeometry(QRect(5, 5, 200, 60));
    EXPECT_EQ(c->geometry(), QRect(5 + 40 + 2 + 50 + 2, 5, 30, 10));

    // Right to left, lines start at the right edge.
    container.setLayoutDirection(Qt::RightToLeft);
    // Positions are mirrored within the 100 points: the second child ends 2 left of the first, at
    // 58, and so starts at 8. The third would need 94 + 30 = 124 points, so it breaks to y 24 and
    // starts at 100 - 30 = 70.
    layout->setGeometry(QRect(0, 0, 100, 60));
    EXPECT_EQ(a->geometry(), QRect(60, 0, 40, 20));
    EXPECT_EQ(b->geometry(), QRect(100 - 40 - 2 - 50, 0, 50, 24));
    EXPECT_EQ(c->geometry(), QRect(70, 24, 30, 10));
}

namespace {

// A widget of an ideal width that gives way down to a least width, as a chip with a shortening name.
class YieldingChild final : public QWidget {
public:
    YieldingChild(QWidget* parent, int ideal, int least) : QWidget(parent), ideal_(ideal), least_(least) {
        // Maximum lets a layout go below the size hint but not above it, so the child can yield
        // without ever being stretched to fill a line.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {ideal_, 20}; }
    QSize minimumSizeHint() const override { return {least_, 20}; }

private:
    int ideal_;
    int least_;
};

} // namespace

// Where wide items give way, one wider than a line is narrowed to the line, never below its least
// width, and the flow asks for no more than the widest least width; items that fit keep their ideal
// size. Without it the same item overflows.
TEST(ZorvFlowLayout, WideItemsGiveWayToTheLineWhenAsked) {
    zorv::testing::qtTestApplication();
    QWidget container;
    auto* layout = new ZorvFlowLayout(5, 5, &container);
    QWidget* small = new YieldingChild(&container, 40, 30);
    layout->addWidget(small);
    QWidget* wide = new YieldingChild(&container, 300, 60);
    layout->addWidget(wide);

    // 40 + 5 + 300 does not fit in 120, so the wide child moves to y 20 + 5 = 25 and keeps its
    // 300.
    layout->setGeometry(QRect(0, 0, 120, 100));
    EXPECT_EQ(wide->geometry(), QRect(0, 25, 300, 20)) << "by default it overflows";
    EXPECT_EQ(layout->minimumSize().width(), 300);

    // The switch lowers the minimum from the widest ideal width to the widest least width, the
    // larger of 30 and 60, and leaves the size hint alone. Child geometry is read only after
    // another setGeometry, which lays the items out under the new rule.
    layout->setWideItemsGiveWay(true);
    EXPECT_EQ(layout->minimumSize().width(), 60);
    EXPECT_EQ(layout->sizeHint().width(), 40 + 5 + 300);
    EXPECT_EQ(layout->heightForWidth(120), 20 + 5 + 20);
    layout->setGeometry(QRect(0, 0, 120, 100));
    EXPECT_EQ(small->geometry(), QRect(0, 0, 40, 20));
    EXPECT_EQ(wide->geometry(), QRect(0, 25, 120, 20));
    // The line offers 50 but the child's least width is 60, so it still overflows, by 10.
    layout->setGeometry(QRect(0, 0, 50, 100));
    EXPECT_EQ(wide->geometry(), QRect(0, 25, 60, 20)) << "never below its least width";
    layout->setGeometry(QRect(0, 0, 400, 100));
    EXPECT_EQ(wide->geometry(), QRect(45, 0, 300, 20)) << "on a line wide enough it keeps its ideal width";
}
