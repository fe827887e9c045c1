#include "ZorvKit/UI/ZorvWindowDragArea.hpp"

#include "ZorvPlatform/DesktopPreferences.hpp"

#include <QMouseEvent>
#include <QWindow>

namespace zorv {

ZorvTitlebarDoubleClick zorvTitlebarDoubleClickAction(const std::optional<std::string>& preference) {
    const std::string value = preference.value_or("Maximize");
    if (value == "Minimize") {
        return ZorvTitlebarDoubleClick::minimize;
    }
    if (value == "None") {
        return ZorvTitlebarDoubleClick::none;
    }
    return ZorvTitlebarDoubleClick::zoom;
}

ZorvWindowDragArea::ZorvWindowDragArea(QWidget* parent)
    : QWidget(parent), doubleClickPreference(platform::desktopPreferences::titlebarDoubleClickAction) {}

void ZorvWindowDragArea::mousePressEvent(QMouseEvent* event) {
    QWindow* handle = window()->windowHandle();
    if (event->button() != Qt::LeftButton || handle == nullptr) {
        QWidget::mousePressEvent(event);
        return;
    }
    handle->startSystemMove();
    event->accept();
}

void ZorvWindowDragArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    QWidget* target = window();
    switch (zorvTitlebarDoubleClickAction(doubleClickPreference ? doubleClickPreference() : std::nullopt)) {
    case ZorvTitlebarDoubleClick::minimize:
        target->showMinimized();
        break;
    case ZorvTitlebarDoubleClick::none:
        break;
    case ZorvTitlebarDoubleClick::zoom:
        // Zooming toggles between the maximised and the user's own size.
        if (target->isMaximized()) {
            target->showNormal();
        } else {
            target->showMaximized();
        }
        break;
    }
    event->accept();
}

} // namespace zorv
