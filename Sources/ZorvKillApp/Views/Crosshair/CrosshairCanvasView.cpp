/*
 * Draws a full-screen overlay with an instruction pill and, around the current target, an outline
 * with a label, and passes mouse and key input on to callbacks. A new target is stored, the window
 * mask is refreshed if there is one, and a repaint is requested. Painting and masking both take
 * their geometry from the same computed scene, so the shape of the window matches what is drawn in
 * it. The view decides nothing about a click or key itself; a callback left unset is skipped.
 */
#include "ZorvKillApp/Views/Crosshair/CrosshairCanvasView.hpp"

#include "ZorvKillApp/Views/Crosshair/CrosshairLayout.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zorv::app {

using crosshair::Style;

namespace {

QPainterPath roundedPath(const QRectF& frame, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(frame, radius, radius);
    return path;
}

// The path is flattened to one polygon with whole-pixel corners. The region's default odd-even
// fill keeps a hole inside a ring open.
QRegion regionOf(const QPainterPath& path) {
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace

// The window has no parent and bypasses the window manager, so its geometry is set here directly.
// Mouse tracking is needed because Qt otherwise reports moves only while a button is held.
// Reshaping comes last, as it reads the stored geometry, language and translucency.
CrosshairCanvasView::CrosshairCanvasView(const QRect& screenGeometry, ZorvLanguage language, bool translucent)
    : QWidget(nullptr,
              Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint),
      screenGeometry_(screenGeometry), language_(language), translucent_(translucent) {
    setAttribute(Qt::WA_TranslucentBackground, translucent_);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setGeometry(screenGeometry_);
    reshape();
}

// The mask has to follow the target before the repaint shows, or a new outline would be clipped to
// the old shape.
void CrosshairCanvasView::setTarget(const std::optional<ScreenWindowTarget>& target) {
    target_ = target;
    reshape();
    update();
}

// Measuring and painting both take the font from here; if they differed, the text would no longer
// fit the frame computed for it.
QFont CrosshairCanvasView::pillFont(bool accent) {
    return zorvSystemFont(accent ? 13 : 12, QFont::DemiBold);
}

CrosshairCanvasView::Pill CrosshairCanvasView::pill(const QString& text, QPointF centre, bool accent) const {
    const QFontMetricsF metrics(pillFont(accent));
    const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
    return {crosshair::pillFrame(textSize, centre, QSizeF(screenGeometry_.size())), text, accent};
}

// Coordinates are local to the canvas, with its top left corner at zero. The label exists only
// together with a highlight: a target whose frame comes back empty yields neither, and just the
// instruction remains.
CrosshairCanvasView::Scene CrosshairCanvasView::scene() const {
    const QSizeF canvas(screenGeometry_.size());
    Scene scene;
    scene.instruction = pill(QString::fromStdString(crosshair::instructionText(language_)),
                             {canvas.width() / 2, Style::instructionPillCentreFromTop}, false);
    if (target_) {
        scene.highlight = crosshair::highlightFrame(*target_, screenGeometry_);
        if (scene.highlight) {
            scene.label = pill(QString::fromStdString(crosshair::targetLabel(*target_, language_)),
                               crosshair::labelCentre(*scene.highlight, canvas), true);
        }
    }
    return scene;
}

QRegion CrosshairCanvasView::visibleRegion() const {
    const Scene current = scene();
    QRegion region = regionOf(roundedPath(current.instruction.frame, current.instruction.frame.height() / 2));
    if (current.highlight) {
        // The outline's stroke straddles the frame's edge.
        const qreal half = Style::highlightStrokeWidth / 2;
        // For a stroke of 4, half is 2: the outer edge lies 2 beyond the frame and the inner edge
        // 2 within it. The radii change by the same amount, which keeps the curves parallel.
        QPainterPath ring =
            roundedPath(current.highlight->adjusted(-half, -half, half, half), Style::highlightRadius + half);
        // Cutting out the middle leaves the target window visible through the outline. The lower
        // bound of 0 keeps the radius valid when the stroke is more than twice as wide as the
        // radius.
        ring = ring.subtracted(roundedPath(current.highlight->adjusted(half, half, -half, -half),
                                           std::max<qreal>(Style::highlightRadius - half, 0)));
        region += regionOf(ring);
    }
    if (current.label) {
        region += regionOf(roundedPath(current.label->frame, current.label->frame.height() / 2));
    }
    return region;
}

void CrosshairCanvasView::reshape() {
    if (!translucent_) {
        setMask(visibleRegion());
    }
}

void CrosshairCanvasView::paintPill(QPainter& painter, const Pill& pill) const {
    const qreal radius = pill.frame.height() / 2;
    painter.setPen(QPen(toQColor(Style::pillBorder), 1));
    painter.setBrush(toQColor(pill.accent ? Style::accentPill : Style::plainPill));
    // A pen 1 wide is centred on the path, so the half-pixel inset keeps the whole border inside
    // the frame, which is also the edge of the mask.
    painter.drawRoundedRect(pill.frame.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setFont(pillFont(pill.accent));
    painter.setPen(toQColor(Style::pillText));
    // Text wider than the pill is cut at its edge.
    painter.drawText(pill.frame.adjusted(14, 0, -14, 0), Qt::AlignLeft | Qt::AlignVCenter, pill.text);
}

void CrosshairCanvasView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (translucent_) {
        // The see-through window starts out clear; the veil only darkens what lies beneath.
        painter.fillRect(rect(), toQColor(Style::veil));
    } else {
        // Only the shaped parts show; the pills and the outline are drawn on black there.
        painter.fillRect(rect(), Qt::black);
    }
    const Scene current = scene();
    paintPill(painter, current.instruction);
    if (current.highlight) {
        painter.setPen(QPen(toQColor(Style::highlightStroke), Style::highlightStrokeWidth));
        // Without a compositor a translucent fill would hide the window; only the outline is drawn.
        painter.setBrush(translucent_ ? QBrush(toQColor(Style::highlightFill)) : QBrush(Qt::NoBrush));
        painter.drawRoundedRect(*current.highlight, Style::highlightRadius, Style::highlightRadius);
    }
    if (current.label) {
        // The label is painted after the outline so that it stays on top where the two overlap.
        paintPill(painter, *current.label);
    }
    if (!exposed_) {
        // The flag is set before the call, so a paint triggered by the callback cannot run it
        // twice. It is set even without a callback, so one assigned after the first paint is never
        // called. The callback runs inside the paint event with the painter still open, and must
        // not destroy the view.
        exposed_ = true;
        if (onFirstExposed) {
            onFirstExposed();
        }
    }
}

void CrosshairCanvasView::mouseMoveEvent(QMouseEvent* event) {
    if (onHoverPoint) {
        // Global coordinates mean the same on every screen, while local ones start at this
        // canvas's own corner.
        onHoverPoint(event->globalPosition().toPoint());
    }
}

void CrosshairCanvasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onLeftClick) {
        onLeftClick();
    } else if (event->button() == Qt::RightButton && onRightClick) {
        onRightClick(event->globalPosition().toPoint());
    }
}

void CrosshairCanvasView::keyPressEvent(QKeyEvent* event) {
    // Every key ends here: none reaches another window while the crosshair is up.
    event->accept();
    // Only the key is compared, so Escape with a modifier held counts too. Escape never goes to
    // the other-key callback, even when no escape callback is set.
    if (event->key() == Qt::Key_Escape) {
        if (onEscape) {
            onEscape();
        }
    } else if (onOtherKey) {
        onOtherKey(event->keyCombination());
    }
}

} // namespace zorv::app
