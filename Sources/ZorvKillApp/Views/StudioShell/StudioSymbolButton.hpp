#pragma once

#include "ZorvKit/Design/ZorvButton.hpp"

#include <QColor>
#include <optional>
#include <string>

class QFontMetricsF;

namespace zorv::app {

// A kit button whose label starts with a symbol: the symbol is drawn in the label's colour, one
// font-size square, in room the label keeps for it. With no title it shows the symbol alone.
//
// In a button too narrow for its title the title gives way, the symbol never: first to its short
// form when it has one, then with "…" at its end, while a trailing mark ("↻") stays whole after it.
// The whole title is then the tooltip, unless the button's owner set one of its own.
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

    // The short form shown in place of the title when `decidingTitle` (none: the title itself) does
    // not fit whole. Buttons side by side pass the widest title among them, so they give way together.
    void setShortTitle(const QString& shortTitle, const QString& decidingTitle = QString());
    // A mark after the title, one blank apart, that stays whole when the title is shortened.
    void setTrailingMark(const QString& mark);
    // The title with its mark as the button shows it at its present width.
    QString shownTitle() const { return shownTitle_; }
    bool isTitleShortened() const;

    // The title with its mark as it is set in `room` points: whole when the deciding title and the
    // title fit, else the short form (when there is one), shortened with "…" before the mark when
    // even that does not fit.
    static QString fitTitle(const QString& title, const QString& shortTitle, const QString& decidingTitle,
                            const QString& mark, const QFontMetricsF& metrics, qreal room);

    // Its natural size holds the whole title; at its narrowest it keeps the symbol, "…" and the mark.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString wholeTitle() const;
    void relabel();
    void refit();
    void updateAutomaticTooltip();

    std::string symbol_;
    QString title_;
    QString shortTitle_;
    QString decidingTitle_;
    QString mark_;
    QString shownTitle_;
    // The tooltip this button set itself while its title is shortened; an owner's tooltip stays.
    QString automaticTooltip_;
    std::optional<QColor> symbolColour_;
    std::optional<qreal> symbolSide_;
};

} // namespace zorv::app
