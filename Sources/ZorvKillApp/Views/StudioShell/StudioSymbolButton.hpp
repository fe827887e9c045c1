#pragma once

#include "ZorvKit/Design/ZorvButton.hpp"

#include <QColor>
#include <optional>
#include <string>

namespace zorv::app {

// A kit button whose label starts with a symbol: the symbol is drawn in the label's colour, one
// font-size square, in room the label keeps for it. With no title it shows the symbol alone.
class StudioSymbolButton final : public ZorvButton {
    Q_OBJECT
public:
    StudioSymbolButton(std::string symbol, const QString& title, ZorvButtonStyle style, QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    void setSymbol(std::string symbol);
    void setTitle(const QString& title);
    QString title() const { return title_; }
    // The symbol's own colour and side (none: the label's colour, one font size).
    void setSymbolColour(std::optional<QColor> colour);
    void setSymbolSide(std::optional<qreal> side);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void relabel();

    std::string symbol_;
    QString title_;
    std::optional<QColor> symbolColour_;
    std::optional<qreal> symbolSide_;
};

} // namespace zorv::app
