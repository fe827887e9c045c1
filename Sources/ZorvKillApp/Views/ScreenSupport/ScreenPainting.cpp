#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace zorv::app::screenpaint {

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

qreal text(QPainter& painter, QPointF leftCentre, const QString& text, const QFont& font, const ZorvColor& ink,
           qreal maxWidth, Qt::TextElideMode elide) {
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, elide, std::max<qreal>(0, maxWidth));
    painter.setPen(toQColor(ink));
    painter.setFont(font);
    const qreal width = metrics.horizontalAdvance(shown);
    painter.drawText(QRectF(leftCentre.x(), leftCentre.y() - metrics.height() / 2, width + 2, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, shown);
    return width;
}

qreal capsuleWidth(const QString& text, const QFont& font, qreal horizontalPadding) {
    return QFontMetricsF(font).horizontalAdvance(text) + horizontalPadding * 2;
}

qreal capsule(QPainter& painter, QPointF leftCentre, const QString& text, const QFont& font, const ZorvColor& colour,
              double fillOpacity, qreal horizontalPadding, qreal verticalPadding) {
    const QFontMetricsF metrics(font);
    const qreal height = metrics.height() + verticalPadding * 2;
    const QRectF box(leftCentre.x(), leftCentre.y() - height / 2, capsuleWidth(text, font, horizontalPadding), height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(colour.withOpacity(colour.opacity * fillOpacity)));
    painter.drawRoundedRect(box, height / 2, height / 2);
    painter.setPen(toQColor(colour));
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, text);
    return box.width();
}

void card(QPainter& painter, const QRectF& box, qreal radius, const ZorvColor& fill, const ZorvColor& border) {
    painter.setPen(QPen(toQColor(border), 1));
    painter.setBrush(toQColor(fill));
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

QIcon symbolIcon(const std::string& symbol, const ZorvColor& colour) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbolGlyph(painter, QRectF(4, 4, 24, 24), symbol, toQColor(colour));
    painter.end();
    return QIcon(pixmap);
}

QFont headline() {
    return zorvSystemFont(ZorvTextStyle::headline, QFont::DemiBold);
}

QFont callout(QFont::Weight weight) {
    return zorvSystemFont(ZorvTextStyle::callout, weight);
}

QFont caption(QFont::Weight weight) {
    return zorvSystemFont(ZorvTextStyle::caption, weight);
}

QFont caption2(QFont::Weight weight) {
    return zorvSystemFont(ZorvTextStyle::caption2, weight);
}

void setInk(QWidget* widget, const ZorvColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, toQColor(colour));
    palette.setColor(QPalette::Text, toQColor(colour));
    palette.setColor(QPalette::ButtonText, toQColor(colour));
    palette.setColor(QPalette::PlaceholderText, toQColor(ZorvGlassTokens::textMuted));
    widget->setPalette(palette);
}

namespace {

class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), toQColor(ZorvGlassTokens::borderSubtle));
    }
};

} // namespace

QWidget* makeDivider(QWidget* parent) {
    return new Divider(parent);
}

void setSymbol(QLabel* label, const std::string& symbol, qreal size, const ZorvColor& colour) {
    const qreal ratio = label->devicePixelRatioF();
    QPixmap pixmap(QSize(static_cast<int>(size * ratio), static_cast<int>(size * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbolGlyph(painter, QRectF(0, 0, size, size), symbol, toQColor(colour));
    painter.end();
    label->setPixmap(pixmap);
    label->setFixedSize(static_cast<int>(size), static_cast<int>(size));
}

QLabel* makeSymbolLabel(const std::string& symbol, qreal size, const ZorvColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    setSymbol(label, symbol, size, colour);
    return label;
}

QLabel* addSymbolTitle(QWidget* row, const std::string& symbol, const ZorvColor& symbolColour) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(makeSymbolLabel(symbol, 14, symbolColour, row));
    auto* title = new QLabel(row);
    title->setTextFormat(Qt::PlainText);
    title->setFont(headline());
    setInk(title, ZorvGlassTokens::textPrimary);
    layout->addWidget(title);
    return title;
}

} // namespace zorv::app::screenpaint
