#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"

#include <QAbstractButton>
#include <string>

namespace zorv {

// What sets one bar's chips apart from another's: the text size, the padding around the label and
// how strongly the accent outlines an active chip.
struct ZorvChipLook {
    qreal fontSize = 10;
    qreal horizontalPadding = 10;
    qreal verticalPadding = 5;
    double activeBorderOpacity = 0.8;
};

// A filter chip: an optional symbol and a one-line title on a capsule. An active chip is tinted and
// outlined with the app's accent and writes in white, semibold; an inactive one sits on the second
// glass surface with the subtle border and writes in the secondary text colour, medium. The border is
// drawn inside the capsule's edge. Tab reaches a chip and Space presses it; the keyboard's chip shows
// the focus ring. A chip keeps its natural size.
class ZorvChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZorvChip(const QString& title, ZorvChipLook look = {}, QWidget* parent = nullptr);

    const ZorvChipLook& look() const { return look_; }
    void setActive(bool active);
    bool isActive() const { return active_; }
    // A symbol drawn before the title in the title's colour (none by default).
    void setSymbol(std::string symbolName);
    const std::string& symbol() const { return symbol_; }

    // The fill, border and ink an active or inactive chip is drawn in.
    static ZorvColor fillColour(bool active);
    static ZorvColor borderColour(bool active, const ZorvChipLook& look);
    static ZorvColor inkColour(bool active);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    ZorvChipLook look_;
    bool active_ = false;
    std::string symbol_;
};

} // namespace zorv
