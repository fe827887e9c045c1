/*
 * Opens, places and closes one reusable floating panel. `show` creates the panel if needed, fills
 * it with newly built content, positions it and then activates it. Escape, `hide`, a `toggle`
 * while visible and, if enabled, loss of the keyboard all end in `orderOutAndDismiss`. Placement
 * is worked out in a bottom-up measure, so Qt's top-down rectangles are flipped on the way in and
 * the result is flipped back.
 */
#include "ZorvKit/UI/ZorvFloatingPanelController.hpp"

#include "ZorvKit/UI/ZorvWindowActivation.hpp"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace zorv {
namespace {

ZorvRect toRect(const QRect& rect) {
    return {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

// The bottom edge of the primary screen in Qt's coordinates: the zero of the bottom-up measure.
double primaryScreenBottom() {
    // Uses y plus height because `QRect::bottom()` is one less: a screen at y 0 with height 1080
    // has its edge at 1080, while `bottom()` says 1079.
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary == nullptr ? 0 : double(primary->geometry().y() + primary->geometry().height());
}

// The screen of the active window, else the primary one: where the user works.
std::optional<std::size_t> mainScreenIndex(const QList<QScreen*>& screens) {
    const QScreen* main = QGuiApplication::primaryScreen();
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active->screen() != nullptr) {
        main = active->screen();
    }
    // `indexOf` gives -1 for a screen that is not in the list; it becomes nullopt before the cast
    // to an unsigned index could turn it into a huge number.
    const auto index = screens.indexOf(main);
    return index < 0 ? std::nullopt : std::optional<std::size_t>(std::size_t(index));
}

} // namespace

ZorvFloatingPanelController::ZorvFloatingPanelController(QSize size, bool dismissOnResignKey,
                                                         std::function<void()> onDismiss, QObject* parent)
    : QObject(parent), size_(size), dismissOnResignKey_(dismissOnResignKey), onDismiss_(std::move(onDismiss)) {}

ZorvFloatingPanelController::~ZorvFloatingPanelController() = default;

bool ZorvFloatingPanelController::isVisible() const {
    return panel_ != nullptr && panel_->isVisible();
}

std::optional<QPoint> ZorvFloatingPanelController::placement(QSize size, bool centeredOnActiveScreen,
                                                             const std::optional<QRect>& anchorFrame) {
    using namespace zorvPanelPlacement;
    const double bottom = primaryScreenBottom();
    const QList<QScreen*> qtScreens = QGuiApplication::screens();
    // Filled in the order of `qtScreens`, since the index from `mainScreenIndex` must point at the
    // same screen in both lists.
    std::vector<ZorvPanelScreen> screens;
    for (const QScreen* screen : qtScreens) {
        screens.push_back(
            {flipped(toRect(screen->geometry()), bottom), flipped(toRect(screen->availableGeometry()), bottom)});
    }
    const QPoint cursor = QCursor::pos();
    const ZorvRect pointer = flipped({double(cursor.x()), double(cursor.y()), 0, 0}, bottom);
    std::optional<ZorvRect> anchor;
    if (anchorFrame) {
        anchor = flipped(toRect(*anchorFrame), bottom);
    }
    const auto lowerLeft = origin(size.width(), size.height(), anchor, centeredOnActiveScreen, {pointer.x, pointer.y},
                                  screens, mainScreenIndex(qtScreens));
    if (!lowerLeft) {
        return std::nullopt;
    }
    // The flip needs the whole frame, not just the corner: the lower-left corner is the origin in
    // the bottom-up measure, the top-left one in Qt's.
    const ZorvRect frame = flipped({lowerLeft->x, lowerLeft->y, double(size.width()), double(size.height())}, bottom);
    return QPoint(qRound(frame.x), qRound(frame.y));
}

ZorvFloatingPanel& ZorvFloatingPanelController::ensurePanel() {
    if (panel_ != nullptr) {
        return *panel_;
    }
    panel_ = std::make_unique<ZorvFloatingPanel>();
    panel_->resize(size_);
    // The callbacks hold a guarded pointer, which turns null when the controller is destroyed, so
    // a late call does nothing.
    QPointer<ZorvFloatingPanelController> controller(this);
    panel_->onEscapePressed = [controller] {
        if (controller != nullptr) {
            controller->orderOutAndDismiss();
        }
    };
    panel_->onDeactivated = [controller] {
        if (controller != nullptr) {
            controller->resignedKey();
        }
    };
    return *panel_;
}

void ZorvFloatingPanelController::show(bool centeredOnActiveScreen, const std::optional<QRect>& anchorFrame,
                                       const ContentBuilder& content) {
    ZorvFloatingPanel& panel = ensurePanel();
    // The earlier content is deleted here, so pointers to the view of a previous showing are no
    // longer valid. An empty builder leaves the panel without content.
    panel.setContent(content ? content() : nullptr);
    panel.setFixedSize(size_);
    // Moved before it is shown, so the panel does not appear at its old place first.
    if (const auto topLeft = placement(size_, centeredOnActiveScreen, anchorFrame)) {
        panel.move(*topLeft);
    }
    panel.show();
    zorvActivateWindow(panel);
}

void ZorvFloatingPanelController::toggle(bool centeredOnActiveScreen, const std::optional<QRect>& anchorFrame,
                                         const ContentBuilder& content) {
    if (isVisible()) {
        orderOutAndDismiss();
        return;
    }
    show(centeredOnActiveScreen, anchorFrame, content);
}

void ZorvFloatingPanelController::hide() {
    orderOutAndDismiss();
}

void ZorvFloatingPanelController::resignedKey() {
    if (dismissOnResignKey_) {
        orderOutAndDismiss();
    }
}

void ZorvFloatingPanelController::orderOutAndDismiss() {
    if (panel_ != nullptr) {
        panel_->hide();
    }
    // Runs after the hiding, so the callback already sees `isVisible()` as false. It also runs
    // when no panel was ever made or the panel was already hidden, so it must cope with repeated
    // calls.
    if (onDismiss_) {
        onDismiss_();
    }
}

} // namespace zorv
