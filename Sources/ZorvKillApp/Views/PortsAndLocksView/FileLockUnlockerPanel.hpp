#pragma once

#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"
#include "ZorvKillApp/Views/ScreenSupport/KeyedRowsModel.hpp"
#include "ZorvKillCore/Models/FileLockOwnerEntry.hpp"

#include <QWidget>

class QLabel;
class QListView;
class QMenu;

namespace zorv {
class ZorvButton;
class ZorvSpinner;
} // namespace zorv

namespace zorv::app {

class DropZoneState;
class KillStudioViewModel;
class LockOwnerRowDelegate;
class UnlockerDropZone;

// The right pane of the ports and locks screen: a file or folder dropped on its zone, or chosen in
// the open panel, is scanned for the processes holding it open; each can be killed to release it, and
// the path is scanned again 0.35 s later. Its only state of its own is the screen's `DropZoneState`.
class FileLockUnlockerPanel final : public QWidget {
    Q_OBJECT
public:
    using RowsModel = KeyedRowsModel<FileLockOwnerEntry>;

    FileLockUnlockerPanel(KillStudioViewModel& viewModel, DropZoneState& dropState, QWidget* parent = nullptr);

    RowsModel& rowsModel() { return *model_; }
    QListView& ownerList() { return *list_; }
    QWidget& dropZone();
    QRect unlockButtonRect(int row) const;
    QMenu* makeRowMenu(int row);
    // What a row's kill button does (and Delete on the row the keyboard is on).
    void unlockRow(int row);

private:
    void refresh();

    KillStudioViewModel& viewModel_;
    DropZoneState& dropState_;
    QLabel* title_ = nullptr;
    QLabel* description_ = nullptr;
    UnlockerDropZone* zone_ = nullptr;
    QWidget* scanningRow_ = nullptr;
    QLabel* scanningText_ = nullptr;
    QLabel* heading_ = nullptr;
    RowsModel* model_ = nullptr;
    LockOwnerRowDelegate* delegate_ = nullptr;
    QListView* list_ = nullptr;
};

} // namespace zorv::app
