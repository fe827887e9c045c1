#pragma once

#include "ZorvKillApp/Views/AutopsyAndWatchdogView/ThermalFocusPresenter.hpp"

#include <QWidget>
#include <cstdint>
#include <vector>

class QLabel;
class QMenu;
class QVBoxLayout;

namespace zorv::app {

class KillStudioViewModel;

namespace screen {
class ListOrderHold;
class PressGuard;
class RebuildingSection;
} // namespace screen

// The thermal and battery radar. It is built once and follows each refresh in place: the header and
// status line are drawn again only when their texts change, and each consumer row stays the same
// widget for as long as its process stays among the top consumers, so a row's menu, its buttons'
// hover and the keyboard focus live through a refresh. The rows keep their order while the pointer or
// the keyboard is on them, and a press on a row's button acts only on what the user saw there.
class ThermalRadarCard final : public QWidget {
    Q_OBJECT
public:
    ThermalRadarCard(KillStudioViewModel& viewModel, QWidget* parent = nullptr);
    // The order hold goes first: the pointer leaves the rows as their widgets are destroyed, and the
    // hold's end would then reach a view already half gone.
    ~ThermalRadarCard() override;

    // Reads the view model's thermal reading and top consumers again; the card does so by itself on
    // every new snapshot, reading and language.
    void follow();

    // The consumer row widgets, top first.
    std::vector<QWidget*> consumerRows() const;
    // The row menu of a consumer, as a secondary click, the Menu key or Shift+F10 on the row opens it; it belongs to
    // the card, so it outlives the row should the process leave the top consumers while the menu is open.
    QMenu* makeConsumerMenu(int row);

private:
    class ConsumerRow;

    QWidget* buildHead();
    // Opens a row's menu at a point of the row (where it was clicked, or near its start for the keys).
    void popUpConsumerMenu(ConsumerRow& row, const QPoint& at);
    void followConsumers(const ThermalRadarDisplay& display, const std::vector<ProcessEntry>& consumers);

    KillStudioViewModel& viewModel_;
    screen::PressGuard* pressGuard_ = nullptr;
    screen::ListOrderHold* orderHold_ = nullptr;
    screen::RebuildingSection* head_ = nullptr;
    QWidget* rowsBox_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<ConsumerRow*> rows_;
    // What the head last drew, so a refresh that changes none of it leaves it alone.
    ThermalRadarDisplay shownHead_;
    bool headShown_ = false;
};

} // namespace zorv::app
