#pragma once

#include "ZorvKit/DesignData/ZorvProductPalette.hpp"

#include <QPixmap>
#include <QWidget>

namespace zorv {

// The full-window ground of a product palette: its three stops spread evenly along a straight
// gradient from the top-leading to the bottom-trailing corner, under a faint white glow centred on
// the top-leading corner. Screens are laid out on top of it.
class ZorvGroundBackground : public QWidget {
    Q_OBJECT
public:
    static constexpr double glowOpacity = 0.09;
    static constexpr double glowStartRadius = 20;
    static constexpr double glowEndRadius = 520;

    explicit ZorvGroundBackground(ZorvProductPalette palette, QWidget* parent = nullptr);

    ZorvProductPalette productPalette() const { return palette_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The ground drawn once for the widget's size; a repaint copies the part it needs (a list under
    // it repaints a card or two at each refresh).
    void paintGround(QPainter& painter) const;
    ZorvProductPalette palette_;
    QPixmap drawn_;
    Qt::LayoutDirection drawnDirection_ = Qt::LeftToRight;
};

} // namespace zorv
