#include "ZorvKit/Design/ZorvGlassStyle.hpp"

#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvPaintBands.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>

namespace zorv {

namespace {

constexpr const char* glassProperty = "zorvGlassScrollBars";
constexpr int barExtent = 8;
constexpr int minimumHandle = 24;

// Where the handle of a glass bar sits: the bar has no arrow buttons, so the groove is the whole bar.
QRect glassHandle(const QStyleOptionSlider& bar) {
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const int length = horizontal ? bar.rect.width() : bar.rect.height();
    const int range = bar.maximum - bar.minimum;
    int handle = length;
    if (range > 0) {
        handle = static_cast<int>(static_cast<qint64>(bar.pageStep) * length / (range + bar.pageStep));
    }
    handle = std::clamp(handle, std::min(minimumHandle, length), length);
    const int start =
        QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition, length - handle, bar.upsideDown);
    return horizontal ? QRect(bar.rect.x() + start, bar.rect.y(), handle, bar.rect.height())
                      : QRect(bar.rect.x(), bar.rect.y() + start, bar.rect.width(), handle);
}

// The ring that says where the keyboard is, drawn inside `rect` in the palette's highlight colour.
void strokeKeyboardRing(QPainter& painter, const QRect& rect, const QPalette& palette, qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette.color(QPalette::Highlight), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect).adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    painter.restore();
}

} // namespace

ZorvGlassStyle::ZorvGlassStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
    setObjectName(QStringLiteral("zorvGlass"));
}

bool ZorvGlassStyle::onGlass(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        // The mark is a dynamic property; looking among those first spares a search of every property
        // of the widget's classes, for each widget up to the window.
        if (w->dynamicPropertyNames().contains(glassProperty) && w->property(glassProperty).toBool()) {
            return true;
        }
        if (w->isWindow()) {
            break; // a menu or message box of a glass screen is the toolkit's light one
        }
    }
    return false;
}

void ZorvGlassStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control == CC_Slider) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        // Fusion marks a focused slider only by a faint tint of its handle: it wears the focus ring of
        // the other controls.
        if (option->state & State_HasFocus) {
            ZorvGlassShape::strokeFocusRing(*painter, QRectF(option->rect), 6);
        }
        return;
    }
    if (control != CC_ScrollBar || bar == nullptr || !onGlass(widget)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const bool pressed = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
    const QRectF handle = QRectF(glassHandle(*bar)).adjusted(1, 1, -1, -1);
    const qreal radius = std::min(handle.width(), handle.height()) / 2;
    // A list's bar is as tall as the list and repaints with it.
    zorvPaintInBands(bar->rect, [&](const QRect& band) {
        painter->save();
        painter->setClipRect(band, Qt::IntersectClip);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(band, toQColor(ZorvGlassTokens::surface1));
        if (bar->maximum > bar->minimum && handle.intersects(band)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(toQColor(pressed ? ZorvGlassTokens::textMuted : ZorvGlassTokens::borderStrong));
            painter->drawRoundedRect(handle, radius, radius);
        }
        painter->restore();
    });
}

QRect ZorvGlassStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                     const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr || !onGlass(widget)) {
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
    const QRect handle = glassHandle(*bar);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    switch (sub) {
    case SC_ScrollBarGroove:
        return bar->rect;
    case SC_ScrollBarSlider:
        return handle;
    case SC_ScrollBarSubPage:
        return horizontal ? QRect(bar->rect.topLeft(), QPoint(handle.left() - 1, bar->rect.bottom()))
                          : QRect(bar->rect.topLeft(), QPoint(bar->rect.right(), handle.top() - 1));
    case SC_ScrollBarAddPage:
        return horizontal ? QRect(QPoint(handle.right() + 1, bar->rect.top()), bar->rect.bottomRight())
                          : QRect(QPoint(bar->rect.left(), handle.bottom() + 1), bar->rect.bottomRight());
    default:
        return {};
    }
}

int ZorvGlassStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    // The metric first: lists ask for others at every item they lay out, and the glass is looked up
    // through the widget's parents.
    if (metric == PM_ScrollBarExtent && onGlass(widget)) {
        return barExtent;
    }
    if (metric == PM_ScrollBarSliderMin && onGlass(widget)) {
        return minimumHandle;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void ZorvGlassStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
    if (element == PE_FrameFocusRect && onGlass(widget)) {
        // The toolkit's dotted ring is dark grey: on the glass the keyboard's place is the accent colour.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(option->palette.color(QPalette::Highlight), 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
        painter->restore();
        return;
    }
    if (element == PE_PanelScrollAreaCorner && onGlass(widget)) {
        // The square where the two bars meet is left clear, so the panel shows through it as it does
        // around the bars; the toolkit fills it with the light window colour.
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ZorvGlassStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    // Alt alone puts the menu bar in keyboard mode, the bar holding the focus and one title current:
    // Fusion marks a title only while its menu is open, so the current one takes that look.
    if (element == CE_MenuBarItem && widget != nullptr && widget->hasFocus() && (option->state & State_Selected) &&
        !(option->state & State_Sunken)) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            QStyleOptionMenuItem marked(*item);
            marked.state |= State_Sunken;
            QProxyStyle::drawControl(element, &marked, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
    // Once the keyboard moves by keys, two places Fusion leaves unmarked get a ring: a push button (Fusion
    // marks it only with the default button's outline, which a dialog's default button wears with or
    // without the keyboard, so Tab from a field to it changes nothing) and a list or tree with no
    // current item (an empty folder, the file dialog's places), whose item focus frame has nowhere to be.
    const State keyboardOn = State_HasFocus | State_KeyboardFocusChange;
    if ((option->state & keyboardOn) != keyboardOn) {
        return;
    }
    const auto* view = qobject_cast<const QAbstractItemView*>(widget);
    if (element == CE_PushButton) {
        strokeKeyboardRing(*painter, option->rect.adjusted(3, 3, -3, -3), option->palette, 2);
    } else if (element == CE_ShapedFrame && view != nullptr && !view->currentIndex().isValid()) {
        strokeKeyboardRing(*painter, option->rect, option->palette, 3);
    }
}

void zorvInstallGlassStyle() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    if (QApplication::style() != nullptr && QApplication::style()->objectName() == QLatin1String("zorvGlass")) {
        return;
    }
    auto* style = new ZorvGlassStyle();
    QApplication::setStyle(style);
    // A desktop's theme (a dark KDE scheme, a GNOME palette) would otherwise recolour the menus and
    // dialogs the screens leave to the toolkit; Fusion's own palette is the one every render shows.
    QApplication::setPalette(style->standardPalette());
}

void zorvClearBackground(QWidget& widget) {
    QPalette clear = widget.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        clear.setColor(group, QPalette::Window, Qt::transparent);
        clear.setColor(group, QPalette::Base, Qt::transparent);
    }
    widget.setPalette(clear);
    widget.setAutoFillBackground(false);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(&widget)) {
        area->viewport()->setPalette(clear);
        area->viewport()->setAutoFillBackground(false);
    }
}

} // namespace zorv
