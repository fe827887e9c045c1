#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"

#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QFontMetricsF>
#include <QPainter>

namespace zorv::app::screenpaint {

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

} // namespace zorv::app::screenpaint
