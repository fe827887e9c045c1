#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"

#include <QFont>
#include <QWidget>
#include <optional>
#include <string>

namespace zorv {

// The look of one painted label of the suite views: an optional symbol before a one-line text, on a
// capsule (or a rounded rectangle) with an optional border drawn inside its edge.
struct ZorvCapsuleLook {
    std::string symbol; // empty: text only
    qreal symbolSize = 10;
    QFont font;
    ZorvColor textColour;
    std::optional<ZorvColor> symbolColour; // none: the text colour
    std::optional<ZorvColor> fill;
    std::optional<ZorvColor> border;
    qreal horizontalPadding = 7;
    qreal verticalPadding = 2.5;
    qreal spacing = 5;
    std::optional<qreal> cornerRadius; // none: a capsule
    // A leading dot of this colour and diameter (the header pill's status light).
    std::optional<ZorvColor> dot;
    qreal dotSize = 6;
};

// A capsule label that keeps its natural size; clickable ones report a press with `clicked` and are
// controls: Tab reaches them (with the focus ring), Space or Return presses them, and disabled they
// fade and take no press.
class ZorvCapsuleLabel : public QWidget {
    Q_OBJECT
public:
    ZorvCapsuleLabel(const QString& text, ZorvCapsuleLook look, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    const ZorvCapsuleLook& look() const { return look_; }
    void setLook(ZorvCapsuleLook look);
    void setClickable(bool clickable);

    // An elidable label may be laid out narrower than its text: it then ends its text with "…" and
    // never goes below its dot, symbol and the ellipsis. By default a label keeps its natural size.
    void setElidable(bool elidable);
    bool isElidable() const { return elidable_; }
    // The leading part of the text an elidable label never gives way (its value: "3" of "3 Frozen");
    // none, or one the text does not start with: its first letter. A label shown shortened names its
    // whole text on hover, before its tooltip when that says something else.
    void setKeptText(const QString& kept);
    QString keptText() const { return keptText_; }
    bool isShortened() const;
    // The text as it is painted at the present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString text_;
    ZorvCapsuleLook look_;
    bool clickable_ = false;
    bool elidable_ = false;
    QString keptText_;
};

} // namespace zorv
