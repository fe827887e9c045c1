#pragma once

#include "ZorvKit/UI/ZorvWindowDragArea.hpp"

#include <QScrollArea>

class QGraphicsOpacityEffect;

namespace zorv {

// A one-row strip (a row of chips) that shows no scroll bars: its content fills the width, and when
// it needs more than there is, the overflow scrolls sideways with the mouse wheel (either wheel
// direction) and by dragging the strip's background past the drag distance. Without overflow the
// strip takes no wheel or press of its own, so a header behind it still drags its window. The
// background is left clear. The strip is no stop of the keyboard's own: Tab goes to the controls in
// it, and a control that takes the focus is scrolled into view. An edge past which more of the row
// lies fades out, so a control cut there shows that the row goes on.
class ZorvHorizontalScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit ZorvHorizontalScrollArea(QWidget* parent = nullptr);

    // Whether the content is wider than the strip now.
    bool overflows() const;

protected:
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Fades the edges past which the row goes on, and none when it fits.
    void showOverflow();

    ZorvWindowMoveGesture drag_;
    int dragStartValue_ = 0;
    int dragStartX_ = 0;
    bool dragging_ = false;
    QGraphicsOpacityEffect* fade_ = nullptr; // owned by the viewport while an edge fades
};

} // namespace zorv
