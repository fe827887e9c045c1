#pragma once

#include <QColor>
#include <QWidget>
#include <string>
#include <string_view>

namespace zorv {

// One symbol image on its own, a square of `side` points in one colour: the stand-alone icon of a
// label row (a chip's leading icon, a section title's mark). It keeps its size and takes no clicks.
class ZorvSymbolIcon : public QWidget {
    Q_OBJECT
public:
    ZorvSymbolIcon(std::string symbolName, qreal side, const QColor& colour, QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    void setSymbol(std::string symbolName);
    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);
    // Who draws the symbol: the kit's symbol glyphs by default, or a screen's own drawings.
    using SymbolPainter = void (*)(QPainter&, const QRectF&, std::string_view, const QColor&);
    void setSymbolPainter(SymbolPainter painter);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    qreal side_;
    QColor colour_;
    SymbolPainter painter_;
};

} // namespace zorv
