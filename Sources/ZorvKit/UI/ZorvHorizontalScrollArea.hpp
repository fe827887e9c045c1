#pragma once

#include "ZorvKit/UI/ZorvWindowDragArea.hpp"

#include <QScrollArea>

namespace zorv {

// A one-row strip (a row of chips) that shows no scroll bars: its content fills the width, and when
// it needs more than there is, the overflow scrolls sideways with the mouse wheel (either wheel
// direction) and by dragging the strip's background past the drag distance. Without overflow the
// strip takes no wheel or press of its own, so a header behind it still drags its window. The
// background is left clear. The strip is no stop of the keyboard's own: Tab goes to the controls in
// it, and a control that takes the focus is scrolled into view.
class ZorvHorizontalScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit ZorvHorizontalScrollArea(QWidget* parent = nullptr);

    // Whether the content is wider than the strip now.
    bool overflows() const;

protected:
    bool viewportEvent(QEvent* event) override;

private:
    ZorvWindowMoveGesture drag_;
    int dragStartValue_ = 0;
    int dragStartX_ = 0;
    bool dragging_ = false;
};

} // namespace zorv
