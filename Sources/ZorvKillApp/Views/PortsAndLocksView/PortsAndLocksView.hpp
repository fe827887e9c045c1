#pragma once

#include <QWidget>

class QSplitter;

namespace zorv::app {

class DropZoneState;
class FileLockUnlockerPanel;
class KillStudioViewModel;
class ListeningPortsPanel;

// The ports and locks tab: the listening ports on the left and the file and folder unlocker on the
// right, in a split view the user can drag. Built with the view model each time the tab is shown; it
// owns only the unlocker's drop-zone state. The first showing with no ports listed starts a scan.
class PortsAndLocksView final : public QWidget {
    Q_OBJECT
public:
    explicit PortsAndLocksView(KillStudioViewModel& viewModel, QWidget* parent = nullptr);

    ListeningPortsPanel& portsPanel() { return *ports_; }
    FileLockUnlockerPanel& unlockerPanel() { return *unlocker_; }
    DropZoneState& dropState() { return *dropState_; }
    QSplitter& splitter() { return *splitter_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    KillStudioViewModel& viewModel_;
    DropZoneState* dropState_ = nullptr;
    QSplitter* splitter_ = nullptr;
    ListeningPortsPanel* ports_ = nullptr;
    FileLockUnlockerPanel* unlocker_ = nullptr;
};

} // namespace zorv::app
