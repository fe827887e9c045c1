#pragma once

#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"

#include <QWidget>
#include <memory>
#include <vector>

class QScrollArea;

namespace zorv {
class ZorvSuiteAppEnvironment;
}

namespace zorv::app {

class KillStudioViewModel;
class StudioFreezeRadarCard;
class StudioNavButton;
class StudioSystemHealthCard;

// The studio window's left column: the ten tab buttons with their badges, then, at the foot, the
// freeze radar card (only while hung-app detection lacks access) and the system health card. It holds
// no state: every view-model announcement brings its rows and cards up to date in place.
class StudioSidebar final : public QWidget {
    Q_OBJECT
public:
    StudioSidebar(KillStudioViewModel& viewModel, std::shared_ptr<ZorvSuiteAppEnvironment> suite,
                  QWidget* parent = nullptr);

    const std::vector<StudioNavButton*>& tabButtons() const { return buttons_; }
    StudioFreezeRadarCard& radarCard() const { return *radar_; }
    StudioSystemHealthCard& healthCard() const { return *health_; }

    void refresh();
    // How many times the column was brought up to date since it was made.
    int refreshes() const { return refreshes_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The tabs stay whole while the radar's explanation can give way; below that they scroll, so the
    // cards keep the height their rows need.
    void fitTabs();

    KillStudioViewModel& viewModel_;
    QScrollArea* tabs_ = nullptr;
    std::vector<StudioNavButton*> buttons_;
    StudioFreezeRadarCard* radar_ = nullptr;
    StudioSystemHealthCard* health_ = nullptr;
    bool refreshAfterPublish_ = false;
    int refreshes_ = 0;
};

} // namespace zorv::app
