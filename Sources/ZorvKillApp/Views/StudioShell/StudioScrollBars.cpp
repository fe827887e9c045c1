#include "ZorvKillApp/Views/StudioShell/StudioScrollBars.hpp"

#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QScrollArea>
#include <QScrollBar>

namespace zorv::app {

void useGlassScrollBars(QScrollArea& area) {
    QPalette clear = area.palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    area.setPalette(clear);
    area.viewport()->setPalette(clear);
    area.viewport()->setAutoFillBackground(false);
    // A thin rounded indicator on a faint track, as the ground's glass look has it; the platform's own
    // bar would be light on the dark ground. The colours are the design's tokens.
    const auto rgba = [](const ZorvColor& colour) {
        const QColor qt = toQColor(colour);
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(qt.red()).arg(qt.green()).arg(qt.blue()).arg(qt.alphaF());
    };
    const QString sheet =
        QStringLiteral("QScrollBar:vertical{background:%1;width:8px;margin:0;border:none;}"
                       "QScrollBar::handle:vertical{background:%2;border-radius:4px;min-height:24px;}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
                       "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none;}")
            .arg(rgba(ZorvGlassTokens::surface1), rgba(ZorvGlassTokens::borderStrong));
    area.verticalScrollBar()->setStyleSheet(sheet);
}

} // namespace zorv::app
