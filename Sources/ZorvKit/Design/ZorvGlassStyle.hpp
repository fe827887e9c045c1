#pragma once

#include <QProxyStyle>

class QApplication;
class QWidget;

namespace zorv {

// The one widget style of every program and test that shows the kit's screens: Fusion with the
// toolkit's own light palette, whatever the platform or desktop offers, so a screen looks the same on
// any X11 desktop as in the offscreen renders. It draws the glass scroll bars itself (inside a widget
// marked by `zorvUseGlassScrollBars`, with the corner between two bars left clear), so no style sheet
// is needed anywhere: a style sheet on a window hands every widget beneath it to Qt's style-sheet
// style, which ignores the palettes the screens set (light fields, dark text on the dark glass).
class ZorvGlassStyle final : public QProxyStyle {
    Q_OBJECT
public:
    ZorvGlassStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

    // Whether `widget` sits inside a surface marked for the glass scroll bars.
    static bool onGlass(const QWidget* widget);
};

// Installs the style and its palette on the running application; idempotent.
void zorvInstallGlassStyle();

// Lets the ground show through `widget` and everything in it that keeps the inherited palette: no
// window or base fill, and for a scroll area no viewport fill either.
void zorvClearBackground(QWidget& widget);

} // namespace zorv
