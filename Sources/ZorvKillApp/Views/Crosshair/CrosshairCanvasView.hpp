#pragma once

#include "ZorvKillCore/Models/ScreenWindowTarget.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <QRect>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <optional>

namespace zorv::app {

// One screen's part of the crosshair: an override-redirect window over the whole screen with the cross
// cursor, the instruction along its top and, over the window under the pointer, a red outline with its
// owner's label. With a compositor it is see-through with a faint veil; without one it cannot be, so it
// is shaped to just its pills and the outline, and the screen stays visible around them.
class CrosshairCanvasView final : public QWidget {
    Q_OBJECT
public:
    CrosshairCanvasView(const QRect& screenGeometry, ZorvLanguage language, bool translucent);

    const QRect& screenGeometry() const { return screenGeometry_; }
    const std::optional<ScreenWindowTarget>& target() const { return target_; }
    void setTarget(const std::optional<ScreenWindowTarget>& target);

    // The shape a canvas without a compositor keeps: the pills and the outline.
    QRegion visibleRegion() const;

    std::function<void(QPoint globalPoint)> onHoverPoint;
    std::function<void()> onLeftClick;
    std::function<void(QPoint globalPoint)> onRightClick;
    std::function<void()> onEscape;
    std::function<void(QKeyCombination)> onOtherKey;
    // The first paint: the window is on screen and can take the pointer and the keyboard.
    std::function<void()> onFirstExposed;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Pill {
        QRectF frame;
        QString text;
        bool accent = false;
    };
    struct Scene {
        Pill instruction;
        std::optional<QRectF> highlight;
        std::optional<Pill> label;
    };
    Scene scene() const;
    static QFont pillFont(bool accent);
    Pill pill(const QString& text, QPointF centre, bool accent) const;
    void paintPill(QPainter& painter, const Pill& pill) const;
    void reshape();

    QRect screenGeometry_;
    ZorvLanguage language_;
    bool translucent_;
    bool exposed_ = false;
    std::optional<ScreenWindowTarget> target_;
};

} // namespace zorv::app
