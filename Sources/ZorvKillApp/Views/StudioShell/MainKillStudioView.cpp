#include "ZorvKillApp/Views/StudioShell/MainKillStudioView.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ListOrderHold.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioAlerts.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioHeaderBar.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioShellPresenter.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioSidebar.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioToastLayer.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/System/ZorvSuiteAppEnvironment.hpp"
#include "ZorvKit/UI/ZorvOffloadProgressBanner.hpp"
#include "ZorvKit/UI/ZorvSuiteQuickActionsStrip.hpp"
#include "ZorvKit/UI/ZorvUnifiedHeaderBar.hpp"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace zorv::app {

namespace {

// A hairline in the subtle border colour, across (horizontal) or down (vertical).
QWidget* divider(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, toQColor(ZorvGlassTokens::borderSubtle));
    line->setPalette(palette);
    if (orientation == Qt::Horizontal) {
        line->setFixedHeight(1);
    } else {
        line->setFixedWidth(1);
    }
    return line;
}

QVBoxLayout* slot(QVBoxLayout* column) {
    auto* holder = new QVBoxLayout;
    holder->setContentsMargins(0, 0, 0, 0);
    holder->setSpacing(0);
    column->addLayout(holder);
    return holder;
}

std::optional<ZorvRAMOffloadLiveProgress> offloadProgress(const KillStudioViewModel& viewModel) {
    const auto& status = viewModel.suiteRAMStatus();
    return status ? status->offloadProgress : std::nullopt;
}

// Takes a widget off the window at once and deletes it once the event loop has it back: the change
// that replaces it may come from a signal of that very widget, still running. It keeps its parent
// meanwhile, so it never outlives the view (and the view model the view reads).
void retire(QWidget* widget) {
    if (widget != nullptr) {
        widget->hide();
        widget->deleteLater();
    }
}

} // namespace

MainKillStudioView::MainKillStudioView(KillStudioViewModel& viewModel, ZorvUnifiedHeaderBar& header,
                                       StudioScreenFactory screens, std::shared_ptr<ZorvSuiteAppEnvironment> suite,
                                       QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), header_(&header), screens_(std::move(screens)),
      suite_(suite ? std::move(suite) : ZorvSuiteAppEnvironment::standard()) {
    setObjectName("mainKillStudioView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    alerts_ = new StudioAlerts(viewModel_, *header.window());
    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this,
            [this](KillStudioProperty property) { onPropertyChanged(property); });
    if (viewModel_.isStudioWindowVisible()) {
        build();
    }
}

MainKillStudioView::~MainKillStudioView() {
    // The order hold goes first, as the pointer leaves the body while its widgets are destroyed.
    delete bodyHold_;
    bodyHold_ = nullptr;
    // The header content lives in the window's header row and the alerts on the window, not under
    // this view: both go with it, so nothing that reads the view model outlives the view.
    if (header_) {
        delete headerContent_;
    }
    delete alerts_;
}

void MainKillStudioView::onPropertyChanged(KillStudioProperty property) {
    if (property == KillStudioProperty::isStudioWindowVisible) {
        if (viewModel_.isStudioWindowVisible() && !isBuilt()) {
            build();
        } else if (!viewModel_.isStudioWindowVisible() && isBuilt()) {
            tearDown();
        }
        return;
    }
    if (!isBuilt()) {
        return;
    }
    switch (property) {
    case KillStudioProperty::virtualMemorySummary:
        rebuildStrip();
        break;
    case KillStudioProperty::suiteRAMStatus:
        rebuildBanner();
        break;
    case KillStudioProperty::language:
        stripSummary_.reset();
        bannerProgress_.reset();
        rebuildStrip();
        rebuildBanner();
        // Screens that take the language when they are made follow it by being made anew.
        if (shownTab_ && !StudioScreenFactory::isProcessTab(*shownTab_)) {
            showScreen(*shownTab_, true);
        }
        break;
    case KillStudioProperty::selectedTab:
        showScreen(viewModel_.selectedTab(), false);
        break;
    default:
        break;
    }
}

void MainKillStudioView::build() {
    if (header_) {
        headerContent_ = new StudioHeaderBar(viewModel_, header_);
        header_->contentLayout()->addWidget(headerContent_);
        headerContent_->show();
    }
    content_ = new QWidget(this);
    content_->setObjectName("studioContent");
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(divider(Qt::Horizontal, content_));
    stripSlot_ = slot(column);
    column->addWidget(divider(Qt::Horizontal, content_));
    bannerSlot_ = slot(column);

    body_ = new QWidget(content_);
    body_->setObjectName("studioBody");
    auto* workArea = new QHBoxLayout(body_);
    workArea->setContentsMargins(0, 0, 0, 0);
    workArea->setSpacing(0);
    sidebar_ = new StudioSidebar(viewModel_, suite_, body_);
    sidebar_->setFixedWidth(studioShell::sidebarWidth(width()));
    workArea->addWidget(sidebar_);
    workArea->addWidget(divider(Qt::Vertical, body_));
    screenSlot_ = new QVBoxLayout;
    screenSlot_->setContentsMargins(0, 0, 0, 0);
    workArea->addLayout(screenSlot_, 1);
    column->addWidget(body_, 1);
    // What comes or goes above the body (the strip, the banner) would push its lists under a resting
    // pointer; while the pointer is on the body they keep their place, and the change waits for it to leave.
    bodyHold_ = new screen::ListOrderHold(*body_, [this](bool held) {
        if (!held && isBuilt()) {
            rebuildStrip();
            rebuildBanner();
        }
    });
    static_cast<QVBoxLayout*>(layout())->addWidget(content_, 1);

    toast_ = new StudioToastLayer(viewModel_, this);
    rebuildStrip();
    rebuildBanner();
    showScreen(viewModel_.selectedTab(), true);
    content_->show();
}

void MainKillStudioView::tearDown() {
    retire(toast_);
    toast_ = nullptr;
    retire(headerContent_);
    headerContent_ = nullptr;
    retire(content_); // the strip, banner, sidebar and screen with it
    content_ = nullptr;
    strip_ = nullptr;
    banner_ = screen_ = nullptr;
    sidebar_ = nullptr;
    body_ = nullptr;
    bodyHold_ = nullptr;
    stripHeight_.reset();
    stripSlot_ = bannerSlot_ = screenSlot_ = nullptr;
    shownTab_.reset();
    stripSummary_.reset();
    bannerProgress_.reset();
}

void MainKillStudioView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (sidebar_ != nullptr) {
        sidebar_->setFixedWidth(studioShell::sidebarWidth(width()));
    }
}

void MainKillStudioView::rebuildStrip() {
    const ZorvVirtualMemorySummary& summary = viewModel_.virtualMemorySummary();
    const bool held = bodyHold_ != nullptr && bodyHold_->isHeld();
    // The memory figures change at every refresh, the chips seldom: the strip follows only when they
    // would differ, and then in place, so a chip held pressed lives through the change.
    if (strip_ != nullptr && stripSummary_ && ZorvSuiteQuickActionsModel::sameChipsFor(*stripSummary_, summary) &&
        (held || !stripHeight_)) {
        return;
    }
    if (strip_ == nullptr) {
        strip_ = new ZorvSuiteQuickActionsStrip(
            ZorvSuiteApp::zorvKill, summary, std::nullopt, viewModel_.language(), false,
            [viewModel = QPointer<KillStudioViewModel>(&viewModel_)](const std::string& text) {
                if (viewModel) { // an awaited command's answer may come after the window is gone
                    viewModel->showToast(text, false);
                }
            },
            content_);
        stripSlot_->addWidget(strip_);
        strip_->show();
    } else {
        const int before = strip_->height();
        strip_->follow(summary, std::nullopt, viewModel_.language());
        if (held && strip_->maximumHeight() != before) {
            // Kept at the height the body was laid out under until the pointer leaves the body.
            stripHeight_ = strip_->maximumHeight();
            strip_->setFixedHeight(before);
        } else {
            stripHeight_.reset();
        }
    }
    stripSummary_ = summary;
}

void MainKillStudioView::rebuildBanner() {
    const auto progress = offloadProgress(viewModel_);
    if (progress == bannerProgress_ && (banner_ != nullptr) == progress.has_value()) {
        return;
    }
    if ((banner_ != nullptr) != progress.has_value() && bodyHold_ != nullptr && bodyHold_->isHeld()) {
        return; // it comes or goes once the pointer has left the body (see `build`)
    }
    bannerProgress_ = progress;
    retire(banner_);
    banner_ = nullptr;
    if (!progress) {
        return;
    }
    // The banner with its padding, then one more divider before the work area.
    banner_ = new QWidget(content_);
    banner_->setObjectName("offloadBannerHolder");
    auto* column = new QVBoxLayout(banner_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* padded = new QHBoxLayout;
    padded->setContentsMargins(14, 8, 14, 8);
    padded->addWidget(
        new ZorvOffloadProgressBanner(*progress, viewModel_.language(), false, nullptr, nullptr, banner_));
    column->addLayout(padded);
    column->addWidget(divider(Qt::Horizontal, banner_));
    bannerSlot_->addWidget(banner_);
    banner_->show();
}

void MainKillStudioView::showScreen(KillSidebarTab tab, bool force) {
    // The three process tabs share one screen; any other change makes the new tab's screen anew.
    if (!force && shownTab_ && screen_ != nullptr && StudioScreenFactory::isProcessTab(*shownTab_) &&
        StudioScreenFactory::isProcessTab(tab)) {
        shownTab_ = tab;
        return;
    }
    if (!force && shownTab_ == tab && screen_ != nullptr) {
        return;
    }
    retire(screen_);
    screen_ = screens_.make(tab, viewModel_, content_);
    screenSlot_->addWidget(screen_);
    screen_->show();
    shownTab_ = tab;
}

} // namespace zorv::app
