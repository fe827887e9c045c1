#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace zorv::testing {

// The widget drawn alone onto a transparent picture: what it paints itself, with its children, and
// nothing of a window background, so translucent fills can be read back as they are.
inline QImage renderAlone(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline double alphaAt(const QImage& image, int x, int y) {
    return image.pixelColor(x, y).alphaF();
}

} // namespace zorv::testing
