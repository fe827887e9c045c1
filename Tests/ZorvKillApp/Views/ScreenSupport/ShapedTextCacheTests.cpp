#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ShapedTextCache.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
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

// The cases drawn onto one image, each in its own colour (every third one see-through) over a ground,
// at a pixel ratio, the painter moved by a part of a pixel.
QImage drawn(const std::vector<TextCase>& cases, qreal ratio, const QColor& ground,
             const std::function<void(QPainter&, const TextCase&)>& draw) {
    QImage image(QSize(240, 40 * static_cast<int>(cases.size())) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0.25, 0.625);
    int hue = 0;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        painter.setFont(cases[index].font);
        painter.setPen(QColor::fromHsv(hue, 120, 250, index % 3 == 2 ? 150 : 255));
        hue = (hue + 47) % 360;
        draw(painter, cases[index]);
    }
    return image;
}

// The largest difference of a colour channel between two images in the band of rows a case is drawn in.
int largestDifference(const QImage& one, const QImage& other, std::size_t caseIndex) {
    const QImage a = one.convertToFormat(QImage::Format_ARGB32);
    const QImage b = other.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size()) {
        return 255;
    }
    const int band = static_cast<int>(40 * one.devicePixelRatio());
    int largest = 0;
    for (int y = band * static_cast<int>(caseIndex); y < band * static_cast<int>(caseIndex + 1); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

TEST(ShapedTextCacheTest, DrawsEachTextAsThePainterDrawsItFromTheKeptLayoutAndItsKeptPicture) {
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
    // Over an opaque ground, a see-through one (a card's) and none.
    const std::vector<QColor> grounds = {QColor(40, 20, 34), QColor(255, 255, 255, 18), Qt::transparent};
    for (const qreal ratio : {1.0, 2.0}) {
        for (const QColor& ground : grounds) {
            SCOPED_TRACE(::testing::Message() << "ratio " << ratio << ", ground alpha " << ground.alpha());
            const QImage expected = drawn(cases, ratio, ground, [](QPainter& painter, const TextCase& textCase) {
                painter.drawText(textCase.box, static_cast<int>(textCase.alignment), textCase.text);
            });
            ShapedTextCache cache;
            const auto throughCache = [&cache](QPainter& painter, const TextCase& textCase) {
                cache.draw(painter, textCase.box, textCase.alignment, textCase.text);
            };
            // Laid out and drawn; drawn and its picture made; its picture put down.
            const QImage first = drawn(cases, ratio, ground, throughCache);
            const std::size_t kept = cache.size();
            const QImage again = drawn(cases, ratio, ground, throughCache);
            const QImage third = drawn(cases, ratio, ground, throughCache);
            EXPECT_TRUE(first == expected);
            // A see-through colour is put down in two steps, the glyphs onto the picture and the picture
            // onto the ground, each rounded: a level apart at most, where the glyphs' edges cover part
            // of a pixel.
            for (std::size_t index = 0; index < cases.size(); ++index) {
                SCOPED_TRACE(cases[index].text.toStdString());
                const int allowed = index % 3 == 2 ? 1 : 0;
                EXPECT_LE(largestDifference(again, expected, index), allowed);
                EXPECT_LE(largestDifference(third, expected, index), allowed);
            }
            // The texts of the first 10 cases are laid out once and kept; the others are not.
            EXPECT_EQ(kept, 10U);
            EXPECT_EQ(cache.size(), kept);
        }
    }
}

// A widget inside a window: the painter it is given is moved to the widget's place in the window.
class TextWidget final : public QWidget {
public:
    explicit TextWidget(ShapedTextCache* cache, QWidget* parent) : QWidget(parent), cache_(cache) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(monospaced(11, QFont::Medium));
        painter.setPen(QColor(230, 200, 255));
        const QRectF box(3.5, 2.25, 90, 20);
        if (cache_ != nullptr) {
            cache_->draw(painter, box, Qt::AlignRight | Qt::AlignVCenter, "123");
        } else {
            painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, "123");
        }
    }

private:
    ShapedTextCache* cache_;
};

TEST(ShapedTextCacheTest, AWidgetPaintedInsideItsWindowGetsItsTextWhereThePainterDrawsIt) {
    zorv::testing::qtTestApplication();
    const auto window = [](ShapedTextCache* cache) {
        auto holder = std::make_unique<QWidget>();
        holder->resize(200, 80);
        holder->setAutoFillBackground(true);
        (new TextWidget(cache, holder.get()))->setGeometry(37, 23, 120, 30);
        return holder;
    };
    const QImage expected = window(nullptr)->grab().toImage();
    ShapedTextCache cache;
    const auto drawn = window(&cache);
    // Laid out and drawn; drawn and its picture made; its picture put down.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(drawn->grab().toImage() == expected);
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
