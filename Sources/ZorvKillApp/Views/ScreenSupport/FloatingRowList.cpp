/*
 * Sets up a scroll area together with its content widget and layout, so callers only add rows to
 * the column. The content widget belongs to the scroll area.
 */
#include "ZorvKillApp/Views/ScreenSupport/FloatingRowList.hpp"

#include "ZorvKillApp/Views/StudioShell/StudioScrollBars.hpp"

#include <QVBoxLayout>

namespace zorv::app::screen {

void clearBackground(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Base, Qt::transparent);
    widget.setPalette(palette);
    widget.setAutoFillBackground(false);
}

FloatingRowList::FloatingRowList(int spacing, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width; rows with a wider minimum would be cut off, as the
    // horizontal bar is off.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    useGlassScrollBars(*this);
    auto* rows = new QWidget(this);
    clearBackground(*rows);
    column_ = new QVBoxLayout(rows);
    column_->setContentsMargins(12, 12, 12, 12);
    column_->setSpacing(spacing);
    setWidget(rows);
}

} // namespace zorv::app::screen
