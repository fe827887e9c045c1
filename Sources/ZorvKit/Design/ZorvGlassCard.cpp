#include "ZorvKit/Design/ZorvGlassCard.hpp"

#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QPainter>
#include <QVBoxLayout>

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

void ZorvGlassCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    ZorvGlassShape::fillAndStrokeBorder(painter, QRectF(rect()), cornerRadius_, toQColor(ZorvGlassTokens::surface1),
                                        toQColor(ZorvGlassTokens::borderSubtle));
}

} // namespace zorv
