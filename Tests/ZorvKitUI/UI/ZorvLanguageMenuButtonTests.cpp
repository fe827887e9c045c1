/*
 * Checks that the mark on the current entry of the language menu differs enough in brightness from
 * what lies behind it. The test gives the menu a light palette and then a dark one, opens it, and
 * looks for the one action that carries an icon. The icon's solid pixels are averaged into one
 * colour, whose luminance is compared with the menu's background and, for the selected state, with
 * its highlight.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKit/UI/ZorvLanguagePicker.hpp"

#include <QImage>
#include <QMenu>
#include <gtest/gtest.h>

using namespace zorv;

namespace {

// The mean colour of the drawn (opaque) pixels of an icon.
QColor inkOf(const QIcon& icon, QIcon::Mode mode) {
    const QImage image = icon.pixmap(QSize(32, 32), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    double red = 0;
    double green = 0;
    double blue = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Faint edge pixels are left out, so the mean is taken from nearly solid ones.
            if (pixel.alpha() > 200) {
                red += pixel.redF();
                green += pixel.greenF();
                blue += pixel.blueF();
                ++count;
            }
        }
    }
    // An icon with no such pixel gives an invalid colour instead of a division by zero; the caller
    // asserts on isValid.
    if (count == 0) {
        return {};
    }
    return QColor::fromRgbF(static_cast<float>(red / count), static_cast<float>(green / count),
                            static_cast<float>(blue / count));
}

// The weights add up to 1, so black gives 0 and white gives 1.
double luminance(const QColor& colour) {
    return 0.2126 * colour.redF() + 0.7152 * colour.greenF() + 0.0722 * colour.blueF();
}

} // namespace

TEST(ZorvLanguageMenuButton, TheCheckMarkHasTheContrastOfTheMenuItIsDrawnOn) {
    zorv::testing::qtTestApplication();
    ZorvLanguage::setCurrent(ZorvLanguage::tr);
    // A light menu and a dark one: the mark follows the menu's own text colours either way.
    for (const bool dark : {false, true}) {
        ZorvLanguageMenuButton button(ZorvLanguage::tr, [](ZorvLanguage) {});
        auto* menu = button.findChild<QMenu*>();
        ASSERT_NE(menu, nullptr);
        QPalette palette = menu->palette();
        palette.setColor(QPalette::Window, dark ? QColor(30, 30, 34) : QColor(246, 246, 246));
        palette.setColor(QPalette::Text, dark ? QColor(240, 240, 240) : QColor(20, 20, 20));
        palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
        palette.setColor(QPalette::HighlightedText, Qt::white);
        menu->setPalette(palette);
        button.openMenu();
        menu->hide();
        QAction* marked = nullptr;
        int markedCount = 0;
        for (QAction* action : menu->actions()) {
            if (!action->icon().isNull()) {
                marked = action;
                ++markedCount;
            }
        }
        ASSERT_EQ(markedCount, 1);
        EXPECT_EQ(marked->text(), QString::fromUtf8("Türkçe (Turkish)"));
        const QColor resting = inkOf(marked->icon(), QIcon::Normal);
        ASSERT_TRUE(resting.isValid());
        // The light background of 246 has a luminance of about 0.96, so the mark must lie below
        // 0.36; the dark one has about 0.12, so it must lie above 0.72.
        EXPECT_GT(std::abs(luminance(resting) - luminance(palette.color(QPalette::Window))), 0.6) << dark;
        const QColor selected = inkOf(marked->icon(), QIcon::Active);
        EXPECT_GT(std::abs(luminance(selected) - luminance(palette.color(QPalette::Highlight))), 0.4) << dark;
    }
}
