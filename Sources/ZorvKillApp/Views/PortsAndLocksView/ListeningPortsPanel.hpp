#pragma once

#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"
#include "ZorvKillApp/Views/ScreenSupport/KeyedRowsModel.hpp"
#include "ZorvKillCore/Models/ListeningPortEntry.hpp"

#include <QWidget>
#include <string>
#include <unordered_set>

class QBoxLayout;
class QLabel;
class QListView;
class QMenu;
class QStackedWidget;

namespace zorv::app {

class KillStudioViewModel;
class PortRowDelegate;
namespace screen {
class EmptyStatePage;
class FilterField;
class ListOrderHold;
class RescanButton;
} // namespace screen

// The left pane of the ports and locks screen: every listening TCP port and bound UDP port with its
// owner, a filter, a rescan button, and Free Port on each row (a force kill of the owner, then a
// rescan 0.35 s later). It keeps no state: the filter text and the list live in the view model.
class ListeningPortsPanel final : public QWidget {
    Q_OBJECT
public:
    using RowsModel = KeyedRowsModel<ListeningPortEntry>;

    explicit ListeningPortsPanel(KillStudioViewModel& viewModel, QWidget* parent = nullptr);
    // The order hold goes first: the pointer leaves the list as its parts are destroyed, and the hold's
    // end would then reload the rows of a list already half gone.
    ~ListeningPortsPanel() override;

    RowsModel& rowsModel() { return *model_; }
    QListView& portList() { return *list_; }
    // Where a row's Free Port button is, in the list's viewport (none on a closed port's row).
    QRect freePortButtonRect(int row) const;
    // The context menu of a row, as a secondary click opens it; the caller owns it. None for a closed
    // port's row.
    QMenu* makeRowMenu(int row);
    // What a row's Free Port button does (and Delete on the row the keyboard is on).
    void freePort(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    // Shows the view model's ports; with `keepsOrder`, while the user works on the list, in the order
    // the rows have now (new ports after them), a port that closed staying in its place as closed.
    void refresh(bool keepsOrder = false);
    bool isClosed(int row) const;
    void layOutHeader();
    // The Free Port button's help over it, the full path over the path line; none elsewhere.
    std::string tooltipAt(int row, const QPoint& position) const;

    KillStudioViewModel& viewModel_;
    RowsModel* model_ = nullptr;
    PortRowDelegate* delegate_ = nullptr;
    screen::ListOrderHold* orderHold_ = nullptr;
    QListView* list_ = nullptr;
    QBoxLayout* headerLayout_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* searchGroup_ = nullptr;
    screen::FilterField* filter_ = nullptr;
    screen::RescanButton* refresh_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    screen::EmptyStatePage* emptyState_ = nullptr;
    std::unordered_set<std::string> closedIds_; // the rows held in place whose ports closed
};

} // namespace zorv::app
