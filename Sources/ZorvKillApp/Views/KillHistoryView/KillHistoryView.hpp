#pragma once

#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"

#include <QWidget>

namespace zorv::app {

class KillStudioViewModel;

namespace screen {
class RebuildingSection;
}

// The history tab: the guard list with its Remove buttons, then the newest kill-log entries with
// Export CSV and Clear. Rebuilt from the view model whenever the language or either list changes.
class KillHistoryView final : public QWidget {
public:
    KillHistoryView(KillStudioViewModel& viewModel, QWidget* parent = nullptr);

private:
    QWidget* buildColumn();
    QWidget* buildGuardCard();
    QWidget* buildHistoryCard();

    KillStudioViewModel& viewModel_;
    screen::RebuildingSection* body_ = nullptr;
};

} // namespace zorv::app
