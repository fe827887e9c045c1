/*
 * Fetches the icon once, at construction; each repaint scales that kept pixmap to the widget's
 * square.
 */
#include "ZorvKillApp/Views/ProcessIcons/ProcessIconWidget.hpp"

#include "ZorvKillApp/Views/ProcessIcons/ProcessIconCache.hpp"

#include <QPainter>

namespace zorv::app {

ProcessIconWidget::ProcessIconWidget(const ProcessEntry& process, int size, QWidget* parent)
    : QWidget(parent), image_(ProcessIconCache::shared().icon(process)) {
    setFixedSize(size, size);
}

void ProcessIconWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // An empty source rectangle means the whole pixmap, stretched without keeping its proportions.
    painter.drawPixmap(QRectF(rect()), image_, QRectF());
}

} // namespace zorv::app
