#include "ZorvKit/UI/ZorvWindowActivation.hpp"

#include "ZorvPlatform/WindowActivation.hpp"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace zorv {

void zorvActivateWindow(QWidget& window) {
    window.raise();
    window.activateWindow();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    QPointer<QWidget> guarded(&window);
    QTimer::singleShot(zorvActivationGrace, &window, [guarded] {
        if (guarded != nullptr && guarded->isVisible() && !guarded->isActiveWindow()) {
            platform::windowActivation::requestActive(static_cast<std::uint64_t>(guarded->winId()));
        }
    });
}

} // namespace zorv
