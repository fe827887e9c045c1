/*
 * Renders the emblem widget into an image and samples single pixels, once in the emblem's own
 * colours and once as a template tinted by the palette. The Qt application must exist before a
 * widget is built, so each test creates it first.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/Emblems/ZorvAppEmblem.hpp"

#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>

using zorv::ZorvAppEmblem;
using zorv::ZorvAppIdentity;

namespace {

QImage grabOnBlack(ZorvAppEmblem& emblem) {
    QImage picture(emblem.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    // Drawing only the children flag's content leaves out the window background, so transparent
    // parts keep the black fill and can be told from painted ones.
    emblem.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

} // namespace

TEST(ZorvAppEmblem, ShowsTheEmblemInItsOwnColours) {
    zorv::testing::qtTestApplication();
    ZorvAppEmblem emblem(ZorvAppIdentity::zorvKill, 40);
    EXPECT_EQ(emblem.size(), QSize(40, 40));
    const QImage picture = grabOnBlack(emblem);
    // The octagon's body is white, the crossing point lets the black through.
    const QColor body = picture.pixelColor(10, 20);
    EXPECT_GT(body.red(), 240);
    EXPECT_GT(body.blue(), 240);
    const QColor centre = picture.pixelColor(20, 20);
    EXPECT_LT(centre.red(), 15);
}

TEST(ZorvAppEmblem, TemplateTakesTheForegroundColour) {
    zorv::testing::qtTestApplication();
    ZorvAppEmblem emblem(ZorvAppIdentity::zorvKill, 40, true);
    QPalette palette = emblem.palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    // The palette changes after construction, so the widget must use the palette current at
    // painting time. The centre stays black, since tinting must not fill the cut.
    emblem.setPalette(palette);
    const QImage picture = grabOnBlack(emblem);
    const QColor body = picture.pixelColor(10, 20);
    EXPECT_GT(body.red(), 240);
    EXPECT_LT(body.green(), 15);
    EXPECT_LT(body.blue(), 15);
    EXPECT_LT(picture.pixelColor(20, 20).red(), 15);
}
