#pragma once

#include <QScrollArea>

namespace zorv::app::screen {

// A horizontal strip of chips that scrolls sideways when they do not fit: no scroll bars, the mouse
// wheel scrolls it, and a chip reached with Tab is scrolled into view. Transparent, as tall as its
// row of chips.
class ChipBar final : public QScrollArea {
public:
    ChipBar(QWidget* chipRow, const char* name, QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zorv::app::screen
