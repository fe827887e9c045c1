#pragma once

#include "ZorvKit/Design/ZorvButtonStyle.hpp"

#include <QAbstractButton>
#include <QColor>
#include <QFontMetricsF>
#include <QTimer>
#include <QVariantAnimation>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// A push button drawn in one of the kit's button styles: a one-line label (cut short with an ellipsis
// when the button is narrower than its text, the whole label then leading the tooltip) on a rounded
// shape that is also its hit area. The look
// follows the pressed state as the style gives it, a disabled button fades, and a button with the
// keyboard focus (reached by Tab, pressed by Space or Return) shows the focus ring; there is no hover
// look.
class ZorvButton : public QAbstractButton {
    Q_OBJECT
public:
    ZorvButton(const QString& text, ZorvButtonStyle style, QWidget* parent = nullptr);
    // A button whose label starts with a symbol; with no text it shows the symbol alone.
    ZorvButton(std::string symbolName, const QString& text, ZorvButtonStyle style, QWidget* parent = nullptr);

    // How a symbol is drawn filling a box in a colour; the kit's symbol glyphs by default.
    using SymbolPainter = void (*)(QPainter&, const QRectF&, std::string_view, const QColor&);

    const ZorvButtonStyle& buttonStyle() const { return style_; }
    void setButtonStyle(const ZorvButtonStyle& style);

    // A symbol drawn before the label, in the label's colour (none by default). When the button is too
    // narrow for both, the label keeps the room and the symbol is left out.
    void setSymbol(std::string symbolName);
    const std::string& symbol() const { return symbol_; }
    // The symbol's own colour and side (none: the label's colour, about one line high), and who draws
    // it (a screen with drawings of its own symbols).
    void setSymbolColour(std::optional<QColor> colour);
    void setSymbolSide(std::optional<qreal> side);
    void setSymbolPainter(SymbolPainter painter);
    // Whether the symbol is drawn at the present width: a narrow button keeps the room for its label.
    bool showsSymbol() const;
    // Whether the label is drawn cut short with "…" at the present width (a fitted title: whether it
    // is shortened).
    bool isLabelShortened() const;
    // While busy a small turning arc takes the symbol's place inside the button (room is kept for it
    // even without a symbol), in the label's colour.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

    // Title fitting (off by default): the title gives way in a narrow button, the symbol never: first
    // to its short form when it has one, then with "…" at its end, while a trailing mark ("↻") stays
    // whole after it. The whole title then leads the tooltip, before the owner's own tooltip if it set
    // one. Such a button asks for room for its whole title and, at its narrowest, keeps the symbol,
    // "…" and the mark; its symbol sits in room the label keeps for it, one font size square.
    void setTitleFitting(bool fitting);
    bool fitsTitle() const { return fitting_; }
    void setTitle(const QString& title);
    QString title() const { return title_; }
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

    // The look painted now: the pressed and released looks blended by the eased progress of the
    // pressed-state change (0 released, 1 pressed); the faded look while the button is disabled.
    ZorvButtonAppearance currentAppearance() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void followPressedState();
    void paintBody();

    qreal symbolRoom(const QFontMetricsF& metrics) const;
    // Title fitting: the label's symbol room, the whole title, fitting it to the width.
    QString fittedPrefix(bool titled) const;
    QString wholeTitle() const;
    void relabel();
    void refit();
    void updateAutomaticTooltip();
    QSize fittedSizeHint() const;
    QSize fittedMinimumSizeHint() const;
    void paintFittedSymbol();
    qreal symbolGlyph(const QFontMetricsF& metrics) const;

    ZorvButtonStyle style_;
    std::string symbol_;
    std::optional<QColor> symbolColour_;
    std::optional<qreal> symbolSide_;
    SymbolPainter symbolPainter_;
    bool busy_ = false;
    int busyAngle_ = 0;
    QTimer* busyTimer_ = nullptr; // made when first busy
    QVariantAnimation transition_;
    bool towardsPressed_ = false;
    qreal pressProgress_ = 0;
    bool fitting_ = false;
    QString title_;
    QString shortTitle_;
    QString decidingTitle_;
    QString mark_;
    QString shownTitle_;
    // The tooltip this button last set itself, and the one its owner gave it (kept, and shown after
    // the whole title while the title is shortened).
    QString automaticTooltip_;
    QString ownerTooltip_;
    bool settingTooltip_ = false;
};

} // namespace zorv
