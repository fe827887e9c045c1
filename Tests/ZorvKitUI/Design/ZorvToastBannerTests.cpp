#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/Design/ZorvToastBanner.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKitUI/Design/WidgetPixels.hpp"

#include <QFontMetricsF>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using zorv::ZorvToastBanner;

namespace {

// Whether the banner's picture shows the colour somewhere inside the rectangle.
bool shows(const QImage& image, const QRect& area, const QColor& colour) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && std::abs(c.red() - colour.red()) <= 2 &&
                std::abs(c.green() - colour.green()) <= 2 && std::abs(c.blue() - colour.blue()) <= 2) {
                return true;
            }
        }
    }
    return false;
}

// The banner's shadow is drawn by its parent, so the banner is drawn inside one, `margin` in from its
// corner; the picture returned is the banner's own square of it.
constexpr int margin = 24;

QImage renderBanner(ZorvToastBanner& banner, QImage* withSurroundings = nullptr) {
    QWidget parent;
    parent.resize(banner.width() + 2 * margin, banner.height() + 2 * margin);
    banner.setParent(&parent);
    banner.move(margin, margin);
    const QImage whole = zorv::testing::renderAlone(parent);
    banner.setParent(nullptr);
    if (withSurroundings != nullptr) {
        *withSurroundings = whole;
    }
    return whole.copy(margin, margin, banner.width(), banner.height());
}

} // namespace

TEST(ZorvToastBanner, ShowsTheSymbolOfItsOutcomeBesideWhiteText) {
    zorv::testing::qtTestApplication();
    const QColor green = zorv::toQColor(zorv::ZorvGlassTokens::success);
    const QColor amber = zorv::toQColor(zorv::ZorvGlassTokens::warning);
    for (const bool isError : {false, true}) {
        SCOPED_TRACE(isError ? "error" : "success");
        ZorvToastBanner banner("Killed Safari (pid 4242)", isError);
        banner.resize(banner.sizeHint());
        QImage surroundings;
        const QImage image = renderBanner(banner, &surroundings);
        const QRect icon = banner.iconRect(banner.width(), banner.height()).toAlignedRect();
        const QRect text = banner.textRect(banner.width(), banner.height()).toAlignedRect();
        EXPECT_EQ(shows(image, icon, green), !isError);
        EXPECT_EQ(shows(image, icon, amber), isError);
        EXPECT_TRUE(shows(image, text, Qt::white));
        EXPECT_FALSE(shows(image, text, isError ? amber : green));
        // The pill: black at 0.84 between the border and the symbol, with the shadow (at most 0.35)
        // showing through the rest.
        const QColor pill = image.pixelColor(8, banner.height() / 2);
        EXPECT_GE(pill.alphaF(), 0.83);
        EXPECT_LE(pill.alphaF(), 0.84 + 0.16 * 0.35 + 0.01);
        EXPECT_LE(pill.red(), 4);
        // Outside the rounded end only the faint shadow shows; below the pill the shadow is darker
        // than above it (it falls 4 points down).
        EXPECT_LT(image.pixelColor(0, 0).alphaF(), 0.2);
        const int middle = margin + banner.width() / 2;
        const QColor below = surroundings.pixelColor(middle, margin + banner.height() + 2);
        const QColor above = surroundings.pixelColor(middle, margin - 3);
        EXPECT_GT(below.alphaF(), 0.1);
        EXPECT_GT(below.alphaF(), above.alphaF());
        EXPECT_LE(below.red(), 4);
    }
}

TEST(ZorvToastBanner, KeepsItsPaddingWithAnEmptyMessageAndWrapsWhenNarrow) {
    zorv::testing::qtTestApplication();
    ZorvToastBanner empty("", false);
    const QRectF icon = empty.iconRect(100, 40);
    EXPECT_EQ(icon.left(), ZorvToastBanner::horizontalPadding);
    const QSize bare = empty.sizeHint();
    EXPECT_EQ(bare.width(), static_cast<int>(std::ceil(2 * ZorvToastBanner::horizontalPadding + icon.width() +
                                                       ZorvToastBanner::iconSpacing)));
    EXPECT_EQ(bare.height(), static_cast<int>(std::ceil(2 * ZorvToastBanner::verticalPadding + icon.height())));
    empty.resize(bare);
    const QColor green = zorv::toQColor(zorv::ZorvGlassTokens::success);
    EXPECT_TRUE(shows(renderBanner(empty), empty.iconRect(bare.width(), bare.height()).toAlignedRect(), green));

    ZorvToastBanner long_("Could not kill the process: the operation is not permitted for this user", true);
    const QSize oneLine = long_.sizeHint();
    EXPECT_TRUE(long_.hasHeightForWidth());
    EXPECT_EQ(long_.heightForWidth(oneLine.width()), oneLine.height());
    EXPECT_GT(long_.heightForWidth(oneLine.width() / 2), oneLine.height());
}

TEST(ZorvToastBanner, MirrorsForRightToLeftReading) {
    zorv::testing::qtTestApplication();
    ZorvToastBanner banner("Tamam", false);
    banner.setLayoutDirection(Qt::RightToLeft);
    banner.resize(banner.sizeHint());
    const QRect leading = banner.iconRect(banner.width(), banner.height()).toAlignedRect();
    const QRect mirrored(banner.width() - leading.right() - 1, leading.top(), leading.width(), leading.height());
    const QImage image = renderBanner(banner);
    const QColor green = zorv::toQColor(zorv::ZorvGlassTokens::success);
    EXPECT_TRUE(shows(image, mirrored, green));
    EXPECT_FALSE(shows(image, leading, green));
}

// A message wraps between words where it can and inside a word (a path, a long name) only where one
// word alone is wider than the line; whatever the width, it stays inside the text area, and the
// banner is tall enough for every line.
TEST(ZorvToastBanner, SetsEveryMessageInsideItsTextArea) {
    zorv::testing::qtTestApplication();
    const struct {
        const char* name;
        QString message;
    } cases[] = {
        {"words", "Could not kill the process: the operation is not permitted for this user"},
        {"path", "Copied /usr/lib/x86_64-linux-gnu/libexec/org.example.VeryLongHelperNameWithoutBreaks.desktop"},
        {"line break", "Restarted the panel\nThe session started it again"},
    };
    for (const auto& c : cases) {
        ZorvToastBanner banner(c.message, false);
        const QFontMetricsF metrics(banner.font());
        for (const int width : {180, 320, 600}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width));
            const int height = banner.heightForWidth(width);
            const QRectF text = banner.textRect(width, height);
            const QSizeF set = banner.messageSize(text.width());
            EXPECT_LE(set.width(), text.width());
            EXPECT_LE(set.height(), text.height());
            if (metrics.horizontalAdvance(c.message) > text.width()) {
                EXPECT_GE(set.height(), 2 * metrics.height()); // wrapped, not cut
            }
        }
    }
    ZorvToastBanner broken("Restarted the panel\nThe session started it again", false);
    EXPECT_GE(broken.messageSize(1e6).height(), 2 * QFontMetricsF(broken.font()).height());
}
