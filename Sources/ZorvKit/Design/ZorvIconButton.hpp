#pragma once

#include <QAbstractButton>
#include <QColor>
#include <string>
#include <string_view>

namespace zorv {

// A symbol alone that acts as a button, without chrome: a square of the glyph's side plus `inset` on
// every edge. Pressed it dims; Tab reaches it and Space presses it, and the keyboard's button shows the
// focus ring. Its accessible name is its help text, or the symbol's name while it has none.
class ZorvIconButton : public QAbstractButton {
    Q_OBJECT
public:
    using SymbolPainter = void (*)(QPainter&, const QRectF&, std::string_view, const QColor&);

    ZorvIconButton(std::string symbolName, const QColor& colour, qreal glyphSide, qreal inset = 0,
                   QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    // Another symbol in the same place (a toggle showing its state).
    void setSymbol(std::string symbolName);
    // The tooltip, which also names the button for assistive tools.
    void setHelpText(const QString& text);
    // Who draws the symbol (the kit's symbol glyphs by default).
    void setSymbolPainter(SymbolPainter painter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    QColor colour_;
    qreal glyphSide_;
    SymbolPainter painter_;
};

} // namespace zorv
