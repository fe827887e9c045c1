#pragma once

#include "ZorvKillApp/ViewModels/KillStudioEnums.hpp"

#include <QWidget>

namespace zorv::app {

class KillStudioViewModel;

// Holds a tab's place in the studio window until its screen is part of the build: the tab's title
// and symbol, centred. The screen factory swaps it for the real screen.
class StudioPendingScreen final : public QWidget {
    Q_OBJECT
public:
    StudioPendingScreen(KillSidebarTab tab, KillStudioViewModel& viewModel, QWidget* parent = nullptr);

    KillSidebarTab tab() const { return tab_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KillSidebarTab tab_;
    KillStudioViewModel& viewModel_;
};

} // namespace zorv::app
