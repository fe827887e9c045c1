/*
 * Turns the wheel into sideways scrolling and a chip's focus into a scroll that shows it. The
 * constructor takes the row's height once and installs its event filter on the widgets the row
 * holds at that moment, so the row must be filled before it is passed in.
 */
#include "ZorvKillApp/Views/ScreenSupport/ChipBar.hpp"
#include "ZorvKit/Design/ZorvGlassStyle.hpp"

#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace zorv::app::screen {

ChipBar::ChipBar(QWidget* chipRow, const char* name, QWidget* parent) : QScrollArea(parent) {
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    zorvClearBackground(*this);
    setWidget(chipRow);
    chipRow->setAutoFillBackground(false);
    setFixedHeight(chipRow->sizeHint().height());
    // A chip that takes the focus by any means (Tab, a click, a shortcut) is brought into view.
    for (QWidget* chip : chipRow->findChildren<QWidget*>()) {
        chip->installEventFilter(this);
    }
}

void ChipBar::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // A sideways delta wins over an upright one. Half of it is applied: a usual notch down, -120,
    // moves the bar 60 to the right.
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    QScrollBar* bar = horizontalScrollBar();
    // With nothing to scroll the event is ignored, so a scrolling parent can still take the wheel.
    if (bar->maximum() == 0 || step == 0) {
        event->ignore();
        return;
    }
    bar->setValue(bar->value() - step / 2);
    event->accept();
}

bool ChipBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* chip = qobject_cast<QWidget*>(watched)) {
            ensureWidgetVisible(chip, 14, 0);
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace zorv::app::screen
