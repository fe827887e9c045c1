#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ShapedTextCache.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"

#include <QImage>
#include <QPainter>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace zorv {
namespace {

using app::ShapedTextCache;

QFont monospaced(qreal points, QFont::Weight weight) {
    QFont font = zorvSystemFont(points, weight);
    font.setFamily("DejaVu Sans Mono");
    font.setStyleHint(QFont::Monospace);
    return font;
}

struct TextCase {
    QString text;
    QFont font;
    QRectF box;
    Qt::Alignment alignment;
};

// The cases drawn onto one image, each in its own colour over a dark ground, at a pixel ratio.
QImage drawn(const std::vector<TextCase>& cases, qreal ratio,
             const std::function<void(QPainter&, const TextCase&)>& draw) {
    QImage image(QSize(240, 40 * static_cast<int>(cases.size())) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(40, 20, 34));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    int hue = 0;
    for (const TextCase& textCase : cases) {
        painter.setFont(textCase.font);
        painter.setPen(QColor::fromHsv(hue, 120, 250));
        hue = (hue + 47) % 360;
        draw(painter, textCase);
    }
    return image;
}

TEST(ShapedTextCacheTest, DrawsEachTextAsThePainterDrawsItFirstAndAgainFromTheKeptLayout) {
    zorv::testing::qtTestApplication();
    const Qt::Alignment rightBottom = Qt::AlignRight | Qt::AlignBottom;
    const Qt::Alignment rightTop = Qt::AlignRight | Qt::AlignTop;
    const QFont cpu = monospaced(12, QFont::Medium);
    const QFont cpuBold = monospaced(12, QFont::Bold);
    const QFont memory = monospaced(11, QFont::Normal);
    const QFont name = zorvSystemFont(13.5, QFont::DemiBold);
    std::vector<TextCase> cases = {
        {"0.0% CPU", cpu, {10.5, 4.25, 96, 21.5}, rightBottom},
        {"137.4% CPU", cpuBold, {20, 0, 96, 22}, rightBottom},
        {"%12,3 İşlemci", cpu, {3.75, 1.5, 120, 21}, rightBottom},
        {"342.3 MB", memory, {10.5, 1.125, 96, 21.5}, rightTop},
        {"1.57 GB", memory, {0.3, 2.7, 50.2, 19.9}, Qt::AlignLeft | Qt::AlignTop},
        {"çok uzun bir süreç adı", name, {4, 6, 120, 22}, Qt::AlignLeft | Qt::AlignBottom},
        // Wider and taller than its box: the painter cuts it to the box.
        {"a text much wider than its box", name, {30, 8, 60, 12}, rightBottom},
        // Centred, whichever way the box falls on the pixels.
        {"166", cpuBold, {40.3, 3.6, 27.5, 17.25}, Qt::AlignCenter},
        {"Tüm Süreçler", name, {10.5, 0.75, 150.2, 33.1}, Qt::AlignLeft | Qt::AlignVCenter},
        {"12", memory, {100.1, 5.5, 20.3, 16.7}, Qt::AlignHCenter | Qt::AlignBottom},
        // Left to the painter: an empty text, one with a tab, one on two lines, one justified.
        {"", memory, {0, 0, 96, 20}, rightBottom},
        {"4\t MB", memory, {0, 0, 96, 20}, rightTop},
        {"two\nlines", memory, {0, 0, 96, 36}, rightTop},
        {"justified", name, {0, 0, 96, 20}, Qt::AlignJustify | Qt::AlignTop},
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        cases[index].box.translate(0, 40.0 * static_cast<double>(index));
    }
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage expected = drawn(cases, ratio, [](QPainter& painter, const TextCase& textCase) {
            painter.drawText(textCase.box, static_cast<int>(textCase.alignment), textCase.text);
        });
        ShapedTextCache cache;
        const auto throughCache = [&cache](QPainter& painter, const TextCase& textCase) {
            cache.draw(painter, textCase.box, textCase.alignment, textCase.text);
        };
        const QImage first = drawn(cases, ratio, throughCache);
        const std::size_t kept = cache.size();
        const QImage again = drawn(cases, ratio, throughCache);
        EXPECT_TRUE(first == expected);
        EXPECT_TRUE(again == expected);
        // The texts of the first 10 cases are laid out once and kept; the others are not.
        EXPECT_EQ(kept, 10U);
        EXPECT_EQ(cache.size(), kept);
    }
}

TEST(ShapedTextCacheTest, KeepsAtMostTwoRoundsOfLayouts) {
    zorv::testing::qtTestApplication();
    QImage image(QSize(120, 30), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setFont(monospaced(11, QFont::Normal));
    ShapedTextCache cache;
    for (std::size_t index = 0; index < 5 * ShapedTextCache::keptTexts; ++index) {
        cache.draw(painter, {0, 0, 120, 30}, Qt::AlignRight | Qt::AlignTop, QString::number(index) + " MB");
    }
    EXPECT_GT(cache.size(), ShapedTextCache::keptTexts);
    EXPECT_LE(cache.size(), 2 * ShapedTextCache::keptTexts);
}

} // namespace
} // namespace zorv
