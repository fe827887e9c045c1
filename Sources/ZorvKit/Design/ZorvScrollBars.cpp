#include "ZorvKit/Design/ZorvScrollBars.hpp"

#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QWidget>

namespace zorv {

namespace {

QString rgba(const ZorvColor& colour) {
    const QColor qt = toQColor(colour);
    // Style sheets read the alpha as a share of 1; the C locale keeps the decimal point.
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(qt.red())
        .arg(qt.green())
        .arg(qt.blue())
        .arg(QString::number(qt.alphaF(), 'f', 3));
}

} // namespace

QString zorvGlassScrollBarStyleSheet() {
    const QString track = rgba(ZorvGlassTokens::surface1);
    const QString handle = rgba(ZorvGlassTokens::borderStrong);
    const QString pressed = rgba(ZorvGlassTokens::textMuted);
    return QStringLiteral("QScrollBar:vertical{background:%1;width:8px;margin:0;border:none;}"
                          "QScrollBar:horizontal{background:%1;height:8px;margin:0;border:none;}"
                          "QScrollBar::handle:vertical{background:%2;border-radius:4px;min-height:24px;}"
                          "QScrollBar::handle:horizontal{background:%2;border-radius:4px;min-width:24px;}"
                          "QScrollBar::handle:pressed{background:%3;}"
                          "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;border:none;background:none;}"
                          "QScrollBar::add-page,QScrollBar::sub-page{background:none;}")
        .arg(track, handle, pressed);
}

void zorvUseGlassScrollBars(QWidget& root) {
    const QString rules = zorvGlassScrollBarStyleSheet();
    QString sheet = root.styleSheet();
    if (sheet.contains(rules)) {
        return;
    }
    if (!sheet.isEmpty()) {
        sheet += QLatin1Char('\n');
    }
    root.setStyleSheet(sheet + rules);
}

} // namespace zorv
