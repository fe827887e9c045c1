/*
 * Checks the brand mark from its choice of picture down to its pixels. A style and the running app
 * decide between an app's emblem and the suite mark; the suite mark is then tested as scaled
 * outlines, as a shaded drawing and inside the live widget. The widget test replaces the emblem
 * factory and the installed app info, both of which outlive a single mark, so it puts empty values
 * back when it has finished with them.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvBrandMark.hpp"
#include "ZorvKit/Design/ZorvBrandMarkGeometry.hpp"
#include "ZorvKit/DesignData/ZorvAppInfo.hpp"
#include "ZorvKitUI/Design/WidgetPixels.hpp"

#include <QPainter>
#include <gtest/gtest.h>

using zorv::ZorvAppIdentity;
using zorv::ZorvBrandMark;
using zorv::ZorvBrandMarkGeometry;
using zorv::ZorvBrandMarkStyle;

// The running app is passed in as an argument, so the choice can be tested without installing any
// app info. An empty result stands for the suite mark.
TEST(ZorvBrandMark, ChoosesTheEmblemOrTheSuiteMark) {
    struct Case {
        const char* name;
        ZorvBrandMarkStyle style;
        std::optional<ZorvAppIdentity> runningApp;
        std::optional<ZorvAppIdentity> expected;
    };
    const Case cases[] = {
        {"an app, whatever runs", ZorvBrandMarkStyle::app(ZorvAppIdentity::zorvRAM), ZorvAppIdentity::zorvKill,
         ZorvAppIdentity::zorvRAM},
        {"the running suite app", ZorvBrandMarkStyle::currentApp(), ZorvAppIdentity::zorvKill,
         ZorvAppIdentity::zorvKill},
        {"no suite app running", ZorvBrandMarkStyle::currentApp(), std::nullopt, std::nullopt},
        {"the suite mark, whatever runs", ZorvBrandMarkStyle::quorlSuite(), ZorvAppIdentity::zorvKill, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZorvBrandMark::shownEmblem(c.style, c.runningApp), c.expected);
    }
}

TEST(ZorvBrandMark, SuiteMarkPiecesScaleFromTheSixtyFourUnitBox) {
    // The second canvas is not square, which shows that the axes scale apart: at 32 by 48, x is
    // halved and y is multiplied by 0.75, so the corner (48.48, 47.98) lands on (24.24, 35.985).
    for (const QSizeF canvas : {QSizeF(64, 64), QSizeF(32, 48)}) {
        SCOPED_TRACE(testing::Message() << canvas.width() << "x" << canvas.height());
        for (std::size_t piece = 0; piece < 3; ++piece) {
            const QPainterPath path = zorv::quorlMarkPiece(piece, canvas);
            const auto& corners = ZorvBrandMarkGeometry::allPieces[piece];
            // Eight corners and the closing line back to the first.
            ASSERT_EQ(path.elementCount(), 9);
            for (int i = 0; i < 8; ++i) {
                EXPECT_DOUBLE_EQ(path.elementAt(i).x, corners[i].x * canvas.width() / 64) << piece << ":" << i;
                EXPECT_DOUBLE_EQ(path.elementAt(i).y, corners[i].y * canvas.height() / 64) << piece << ":" << i;
            }
            // The ninth element must return exactly to the first corner, or the outline would not
            // be closed.
            EXPECT_EQ(QPointF(path.elementAt(8)), QPointF(path.elementAt(0)));
        }
    }
    EXPECT_EQ(ZorvBrandMarkGeometry::allPieces[0], ZorvBrandMarkGeometry::topRightPiece);
    // Fixes the piece order and one literal corner, because the loop above takes its expected
    // values from the same table and would not notice a change in it.
    EXPECT_EQ(ZorvBrandMarkGeometry::allPieces[2][1], (ZorvBrandMarkGeometry::Point{48.48, 47.98}));
}

TEST(ZorvBrandMark, DrawsTheSuiteMarkWithItsShadingAndSheen) {
    zorv::testing::qtTestApplication();
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    zorv::quorlVectorMark(painter, QSizeF(64, 64));
    // Painting has to be finished before the image's pixels are read below.
    painter.end();

    // Between the pieces nothing is drawn.
    for (const QPoint gap : {QPoint(5, 5), QPoint(58, 10), QPoint(32, 32)}) {
        EXPECT_EQ(image.pixelColor(gap).alpha(), 0) << gap.x() << "," << gap.y();
    }
    // Off the sheen's band, near the light start of the base shading.
    const QColor base = image.pixelColor(10, 40);
    EXPECT_EQ(base.alpha(), 255);
    // The range leaves room for small rounding differences in the gradient; the checks that follow
    // compare against this shade instead of fixing more absolute values.
    EXPECT_GE(base.red(), 238);
    EXPECT_LE(base.red(), 248);
    // On the band (x = y, halfway along the sheen) at nearly the same base shade: lighter.
    const QColor onBand = image.pixelColor(24, 24);
    EXPECT_EQ(onBand.alpha(), 255);
    EXPECT_GE(onBand.red(), base.red() + 4);
    // Towards the bottom-right end: the darker blue-grey.
    const QColor nearEnd = image.pixelColor(58, 48);
    EXPECT_EQ(nearEnd.alpha(), 255);
    EXPECT_LT(nearEnd.red(), base.red() - 10);
    EXPECT_GT(nearEnd.blue(), nearEnd.red());
}

TEST(ZorvBrandMark, ShowsTheEmblemViewOrTheSuiteMark) {
    zorv::testing::qtTestApplication();
    std::vector<std::pair<ZorvAppIdentity, qreal>> made;
    ZorvBrandMark::setEmblemViewFactory([&](ZorvAppIdentity identity, qreal size, QWidget* parent) {
        made.emplace_back(identity, size);
        return new QWidget(parent);
    });

    ZorvBrandMark app(28, ZorvBrandMarkStyle::app(ZorvAppIdentity::zorvRAM));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], std::make_pair(ZorvAppIdentity::zorvRAM, qreal(28)));
    ASSERT_NE(app.emblemView(), nullptr);
    EXPECT_EQ(app.emblemView()->geometry(), QRect(0, 0, 28, 28));
    app.show();
    app.resize(40, 40);
    // The emblem keeps its 28 pixels and the spare room is split evenly: (40 - 28) / 2 = 6 on each
    // side.
    EXPECT_EQ(app.emblemView()->geometry(), QRect(6, 6, 28, 28)) << "centred in a larger mark";

    // The test program is no suite app: the running-app mark falls back to the suite mark, never empty.
    ASSERT_EQ(ZorvAppIdentity::current(), std::nullopt);
    ZorvBrandMark running(32, ZorvBrandMarkStyle::currentApp());
    EXPECT_EQ(running.emblem(), std::nullopt);
    EXPECT_EQ(running.emblemView(), nullptr);
    EXPECT_EQ(running.sizeHint(), QSize(32, 32));
    const QImage drawn = zorv::testing::renderAlone(running);
    // In a 32-pixel mark one pixel covers two units of the 64-unit box, so this one spans x 6 to 8
    // and y 46 to 48.
    EXPECT_EQ(drawn.pixelColor(3, 23).alpha(), 255) << "inside the left piece";

    // Installed as a suite app, the same style shows that app's emblem from the next build on.
    zorv::ZorvAppInfo::installMain({"com.vantorel.zorvkill", std::nullopt, std::nullopt});
    // Setting the style again makes the mark look up the running app anew; it was built while
    // there was none.
    running.setBrandStyle(ZorvBrandMarkStyle::currentApp());
    // The app info is emptied before the checks, yet the emblem stays: the mark keeps the identity
    // it found when the style was set.
    zorv::ZorvAppInfo::installMain({});
    EXPECT_EQ(running.emblem(), ZorvAppIdentity::zorvKill);
    ASSERT_NE(running.emblemView(), nullptr);
    // The new view is asked for at 32, the size given to the constructor, since setting a style
    // leaves the size alone.
    EXPECT_EQ(made.back(), std::make_pair(ZorvAppIdentity::zorvKill, qreal(32)));
    // The pixel that was opaque with the suite mark must now be clear, which works as a check
    // because the recorded view draws nothing over it.
    EXPECT_EQ(zorv::testing::renderAlone(running).pixelColor(3, 23).alpha(), 0) << "no suite mark under the emblem";

    running.setBrandStyle(ZorvBrandMarkStyle::quorlSuite());
    EXPECT_EQ(running.emblemView(), nullptr);
    // The factory lambda refers to the local `made`, so it must not stay installed once this test
    // returns.
    ZorvBrandMark::setEmblemViewFactory({});
}
