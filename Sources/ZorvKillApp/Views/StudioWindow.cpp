#include "ZorvKillApp/Views/StudioWindow.hpp"

#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Design/ZorvScrollBars.hpp"
#include "ZorvKit/UI/ZorvAppActivationDelegate.hpp"
#include "ZorvKit/UI/ZorvAppMenuController.hpp"
#include "ZorvKit/UI/ZorvNotificationCenter.hpp"
#include "ZorvKit/UI/ZorvTitlebarObserver.hpp"
#include "ZorvKit/UI/ZorvUnifiedHeaderBar.hpp"
#include "ZorvKit/UI/ZorvWindowActivation.hpp"

#include <QLayout>
#include <QMenuBar>
#include <QVBoxLayout>

namespace zorv::app {
namespace {

// The studio's header row: 52 points high, 16 points from the trailing edge, 8 above and below.
ZorvUnifiedHeaderBar::Style headerStyle() {
    return {ZorvUnifiedTitlebarMetrics::standardHeight, 16, 8, Qt::transparent};
}

} // namespace

StudioWindow::StudioWindow(std::vector<ZorvCustomMenu> commands, QWidget* parent)
    : QMainWindow(parent),
      menuController_(std::make_unique<ZorvAppMenuController>(
          appName, [] { return ZorvLanguage::current(); }, ZorvTextProvider{}, ZorvMenuAction{},
          std::vector<ZorvMenuElement>{}, std::nullopt, std::move(commands), "w", zorvKeyModifiers::command)) {
    setObjectName("studio");
    setWindowTitle(QString::fromUtf8(title));
    setMenuBar(menuController_->mainMenu());
    auto* store = applyUnifiedTitlebarWindow(*this, ZorvUnifiedTitlebarMode::unifiedHeader,
                                             ZorvUnifiedTitlebarMetrics::fullscreenLeadingMargin,
                                             ZorvUnifiedTitlebarMetrics::trafficLightGap);

    auto* ground = new ZorvGroundBackground(ZorvProductPalette::deepCrimson, this);
    ground->setMinimumSize(minimumContentSize);
    // Every screen sits on the dark ground: its scroll bars take the glass look. Dialogs of the window
    // are not under the ground and keep the platform's.
    zorvUseGlassScrollBars(*ground);
    auto* layout = new QVBoxLayout(ground);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    headerBar_ = new ZorvUnifiedHeaderBar(headerStyle(), ground);
    headerBar_->setMetricsStore(store);
    layout->addWidget(headerBar_);
    layout->addStretch(1);
    setCentralWidget(ground);
    // The window's own minimum follows from its content at once, not only once it is first shown.
    QMainWindow::layout()->activate();
    resize(defaultSize);

    ZorvNotificationCenter::defaultCenter().observe(zorvReopenStudioWindow, this, [this] {
        show();
        ZorvAppActivationDelegate::bringStudioWindowToFront();
    });
    // Menu titles follow the language at once, not only when each menu next opens.
    languageObservation_ = observeLanguageChange([this](ZorvLanguage) {
        QMetaObject::invokeMethod(
            this, [this] { refreshMenuTitles(); }, Qt::AutoConnection);
    });
}

StudioWindow::~StudioWindow() = default;

void StudioWindow::setBody(QWidget* body) {
    auto* layout = static_cast<QVBoxLayout*>(centralWidget()->layout());
    // The header is the first item and the stretch that holds the body's place the last.
    delete layout->takeAt(layout->count() - 1);
    body->setParent(centralWidget());
    layout->addWidget(body, 1);
}

void StudioWindow::refreshMenuTitles() {
    for (QAction* top : menuController_->mainMenu()->actions()) {
        if (QMenu* menu = top->menu()) {
            menuController_->menuNeedsUpdate(menu);
        }
    }
}

void StudioWindow::bringToFront() {
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
    zorvActivateWindow(*this);
}

} // namespace zorv::app
