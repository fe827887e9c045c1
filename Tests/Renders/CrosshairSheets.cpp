/*
 * Draws two small desktops side by side, each with a crosshair canvas over it. A scene paints its
 * background and windows itself; the canvas is a child widget, so Qt paints it afterwards, on top.
 * The target given to each canvas repeats the frame of one painted window, and the two sets of
 * numbers must stay equal for the outline to fit.
 */
#include "Renders/CrosshairSheets.hpp"

#include "ZorvKillApp/Views/Crosshair/CrosshairCanvasView.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"

#include <QHBoxLayout>
#include <QPainter>

namespace zorv::testing {
namespace {

// A screen of 640 by 400 with two windows on it, and the crosshair over it.
class DesktopScene final : public QWidget {
public:
    DesktopScene(const ScreenWindowTarget& target, bool translucent, QWidget* parent) : QWidget(parent) {
        setFixedSize(640, 400);
        auto* canvas = new app::CrosshairCanvasView(QRect(0, 0, 640, 400), ZorvLanguage::current(), translucent);
        // setParent resets the window flags, which makes the canvas a plain child of the scene.
        // The geometry is set afterwards, as it is relative to the new parent.
        canvas->setParent(this);
        canvas->setGeometry(rect());
        canvas->setTarget(target);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 640, 400);
        // Another app's desktop: a palette other than the crosshair's own.
        const ZorvGroundStops stops = ZorvProductPalette::deepViolet.groundStops();
        sky.setColorAt(0, toQColor(stops.topLeft));
        sky.setColorAt(1, toQColor(stops.bottomRight));
        painter.fillRect(rect(), sky);
        paintWindow(painter, QRectF(60, 150, 300, 200), "Report.txt");
        // Painted last, so it lies over the first window where they overlap, from x 330 to 360 and
        // y 150 to 170.
        paintWindow(painter, QRectF(330, 0, 260, 170), "");
    }

private:
    static void paintWindow(QPainter& painter, const QRectF& frame, const QString& title) {
        painter.setPen(QPen(toQColor(ZorvGlassTokens::borderSubtle), 1));
        painter.setBrush(toQColor(ZorvGlassTokens::surface3));
        painter.drawRoundedRect(frame, 8, 8);
        // The title strip goes over the finished body and so covers its top edge and upper
        // corners.
        painter.fillRect(QRectF(frame.left(), frame.top(), frame.width(), 24), toQColor(ZorvGlassTokens::surface2));
        painter.setPen(toQColor(ZorvGlassTokens::textPrimary));
        painter.drawText(frame.adjusted(10, 4, -10, 0), Qt::AlignTop | Qt::AlignLeft, title);
    }
};

} // namespace

std::unique_ptr<QWidget> makeCrosshairSheet() {
    auto sheet = std::make_unique<ZorvGroundBackground>(ZorvProductPalette::deepCrimson);
    auto* layout = new QHBoxLayout(sheet.get());
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    const ScreenWindowTarget titled{7, 4120, "Editor", "Report.txt", {}, {60, 150, 300, 200}};
    const ScreenWindowTarget untitled{8, 5311, "build-helper", "", {}, {330, 0, 260, 170}};
    layout->addWidget(new DesktopScene(titled, true, sheet.get()));
    layout->addWidget(new DesktopScene(untitled, false, sheet.get()));
    // Fits the scenes exactly: 12 + 640 + 12 + 640 + 12 is 1316 wide, and 12 + 400 + 12 is 424
    // high.
    sheet->resize(1316, 424);
    return sheet;
}

} // namespace zorv::testing
