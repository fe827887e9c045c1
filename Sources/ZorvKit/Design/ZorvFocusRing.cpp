/*
 * Paints the ring on a separate child widget laid over the container. That overlay filters the
 * events of both widgets: the container's keep its size and stacking current, while the field's
 * focus changes only request a repaint. Painting then asks the field itself whether it has the
 * focus.
 */
#include "ZorvKit/Design/ZorvFocusRing.hpp"

#include "ZorvKit/Design/ZorvGlassShape.hpp"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace zorv {

namespace {

constexpr const char* overlayName = "zorvFocusRing";

// Keeps the container's size and the top of its children, and repaints when the field gains or loses
// the focus.
class FocusRingOverlay final : public QWidget {
public:
    FocusRingOverlay(QWidget& container, QWidget& field, double cornerRadius)
        : QWidget(&container), field_(&field), cornerRadius_(cornerRadius) {
        setObjectName(overlayName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(container.rect());
        container.installEventFilter(this);
        field.installEventFilter(this);
        raise();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
            setGeometry(parentWidget()->rect());
            // A newly added child stacks above its siblings, so the overlay has to climb back on
            // top.
            raise();
        } else if (watched == field_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            update();
        }
        return false;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (field_ && field_->hasFocus()) {
            QPainter painter(this);
            ZorvGlassShape::strokeFocusRing(painter, QRectF(rect()), cornerRadius_);
        }
    }

private:
    // Turns null if the field is destroyed before the overlay; painting then draws nothing.
    QPointer<QWidget> field_;
    double cornerRadius_;
};

} // namespace

void zorvShowFocusRingAround(QWidget& container, QWidget& field, double cornerRadius) {
    // Repeated calls leave one overlay per container; on the first call this deletes null, which
    // does nothing.
    delete container.findChild<QWidget*>(overlayName, Qt::FindDirectChildrenOnly);
    new FocusRingOverlay(container, field, cornerRadius);
}

} // namespace zorv
