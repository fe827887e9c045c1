/*
 * Paints a dark rounded backdrop under one child widget and repaints it when that child gains or
 * loses the keyboard, because the focus ring is drawn here and not by the child.
 */
#include "ZorvKillApp/Views/ScreenSupport/TextWell.hpp"

#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zorv::app::screen {

namespace {
constexpr qreal cornerRadius = 10;
} // namespace

TextWell::TextWell(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
}

void TextWell::hold(QWidget& text) {
    text_ = &text;
    layout()->addWidget(&text);
    // Focus events go to the text and not to the well, so without this filter the ring would stay
    // as the last repaint left it.
    text.installEventFilter(this);
}

bool TextWell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
    }
    // The event is only observed; the base's answer lets the text handle it too.
    return QWidget::eventFilter(watched, event);
}

void TextWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    ZorvGlassShape::fillAndStrokeBorder(painter, bounds, cornerRadius, QColor(0, 0, 0, 89),
                                        toQColor(ZorvGlassTokens::borderSubtle));
    if (text_ != nullptr && text_->hasFocus()) {
        ZorvGlassShape::strokeFocusRing(painter, bounds, cornerRadius);
    }
}

} // namespace zorv::app::screen
