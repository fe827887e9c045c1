#pragma once

#include "ZorvKillApp/ViewModels/KillStudioEnums.hpp"
#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioScreenFactory.hpp"
#include "ZorvKit/System/ZorvRAMLiveStatus.hpp"
#include "ZorvKit/System/ZorvVirtualMemorySummary.hpp"
#include "ZorvKit/UI/ZorvSuiteQuickActionsStrip.hpp"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace zorv {
class ZorvSuiteAppEnvironment;
class ZorvUnifiedHeaderBar;
} // namespace zorv

namespace zorv::app {

class KillStudioViewModel;
class StudioAlerts;
class StudioHeaderBar;
class StudioSidebar;
class StudioToastLayer;
namespace screen {
class ListOrderHold;
}

// The studio window's content: the header row, the suite quick-actions strip, the RAM offload banner,
// the sidebar beside the selected tab's screen, and the toast over them; it also attaches the two
// process-action alerts to the window. While the view model says the window is not on screen it holds
// nothing (the alerts stay), and it is built afresh when the window shows again.
class MainKillStudioView final : public QWidget {
    Q_OBJECT
public:
    // `header` is the window's header row, which receives the header's content.
    MainKillStudioView(KillStudioViewModel& viewModel, ZorvUnifiedHeaderBar& header, StudioScreenFactory screens,
                       std::shared_ptr<ZorvSuiteAppEnvironment> suite, QWidget* parent = nullptr);
    ~MainKillStudioView() override;

    bool isBuilt() const { return sidebar_ != nullptr; }
    StudioHeaderBar* headerContent() const { return headerContent_; }
    StudioSidebar* sidebar() const { return sidebar_; }
    QWidget* screen() const { return screen_; }
    QWidget* offloadBanner() const { return banner_; }
    QWidget* quickActionsStrip() const { return strip_; }
    StudioToastLayer* toastLayer() const { return toast_; }
    StudioAlerts& alerts() const { return *alerts_; }
    StudioScreenFactory& screens() { return screens_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onPropertyChanged(KillStudioProperty property);
    void build();
    void tearDown();
    void rebuildStrip();
    void rebuildBanner();
    void showScreen(KillSidebarTab tab, bool force);

    KillStudioViewModel& viewModel_;
    QPointer<ZorvUnifiedHeaderBar> header_;
    StudioScreenFactory screens_;
    std::shared_ptr<ZorvSuiteAppEnvironment> suite_;
    StudioAlerts* alerts_ = nullptr;

    QWidget* content_ = nullptr; // everything below the header; none while torn down
    StudioHeaderBar* headerContent_ = nullptr;
    QVBoxLayout* stripSlot_ = nullptr;
    ZorvSuiteQuickActionsStrip* strip_ = nullptr;
    // The strip's own height while it is kept at the one the body was laid out under.
    std::optional<int> stripHeight_;
    QVBoxLayout* bannerSlot_ = nullptr;
    QWidget* banner_ = nullptr;
    QWidget* body_ = nullptr; // the sidebar beside the screen
    screen::ListOrderHold* bodyHold_ = nullptr;
    StudioSidebar* sidebar_ = nullptr;
    QVBoxLayout* screenSlot_ = nullptr;
    QWidget* screen_ = nullptr;
    std::optional<KillSidebarTab> shownTab_;
    StudioToastLayer* toast_ = nullptr;
    std::optional<ZorvVirtualMemorySummary> stripSummary_;
    std::optional<ZorvRAMOffloadLiveProgress> bannerProgress_;
};

} // namespace zorv::app
