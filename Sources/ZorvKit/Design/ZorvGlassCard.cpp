#include "ZorvKit/Design/ZorvGlassCard.hpp"

#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace zorv {

ZorvGlassCard::ZorvGlassCard(qreal padding, qreal cornerRadius, const std::function<QWidget*()>& content,
                             QWidget* parent)
    : QWidget(parent), padding_(padding), cornerRadius_(cornerRadius) {
    auto* layout = new QVBoxLayout(this);
    const int margin = qRound(padding);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    content_ = content ? content() : nullptr;
    if (content_ != nullptr) {
        layout->addWidget(content_);
    }
}

void ZorvGlassCard::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QColor fill = toQColor(ZorvGlassTokens::surface1);
    // Most repaints are of a figure inside the card, where the rounded fill covers every pixel whole and
    // the border and the corners are off: a plain fill puts down the same pixels there without tracing
    // the whole shape.
    const QRegion& region = event->region();
    if (std::all_of(region.begin(), region.end(), [&](const QRect& part) {
            return ZorvGlassShape::coversWhole(QRectF(rect()), cornerRadius_, part);
        })) {
        painter.fillRect(event->rect(), fill);
        return;
    }
    ZorvGlassShape::fillAndStrokeBorder(painter, QRectF(rect()), cornerRadius_, fill,
                                        toQColor(ZorvGlassTokens::borderSubtle));
}

} // namespace zorv
