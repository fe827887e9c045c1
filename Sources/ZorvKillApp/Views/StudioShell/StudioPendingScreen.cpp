/*
 * Draws one tab's symbol and title straight onto the widget, keeping only the tab and the view
 * model and asking the presenter for the title again at each paint, so a changed language shows at
 * the next repaint.
 */
#include "ZorvKillApp/Views/StudioShell/StudioPendingScreen.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioShellPresenter.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QPainter>

namespace zorv::app {

StudioPendingScreen::StudioPendingScreen(KillSidebarTab tab, KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), tab_(tab), viewModel_(viewModel) {
    setObjectName(QString::fromUtf8(rawValue(tab).data(), static_cast<int>(rawValue(tab).size())));
}

void StudioPendingScreen::paintEvent(QPaintEvent*) {
    const auto items = studioShell::sidebarTabs({}, tab_, viewModel_.language());
    // The tab's enum value is the index, so sidebarTabs() has to return the tabs in enum order
    // with none left out.
    const auto& item = items[static_cast<std::size_t>(tab_)];
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = 40;
    const QPointF centre = QRectF(rect()).center();
    // In a widget 200 high the centre is at 100: the symbol spans 52 to 92 and the title's box
    // starts at 104.
    paintSymbolGlyph(painter, QRectF(centre.x() - side / 2, centre.y() - side - 8, side, side), item.symbol,
                     toQColor(ZorvGlassTokens::textMuted));
    painter.setFont(zorvSystemFont(18, QFont::DemiBold));
    painter.setPen(toQColor(ZorvGlassTokens::textSecondary));
    painter.drawText(QRectF(0, centre.y() + 4, width(), 28), Qt::AlignHCenter | Qt::AlignTop,
                     QString::fromStdString(item.title));
}

} // namespace zorv::app
