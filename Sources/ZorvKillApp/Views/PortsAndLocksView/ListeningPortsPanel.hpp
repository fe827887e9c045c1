#pragma once

#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"
#include "ZorvKillApp/Views/ScreenSupport/KeyedRowsModel.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PaintedButtonPress.hpp"
#include "ZorvKillCore/Models/ListeningPortEntry.hpp"

#include <QWidget>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QStackedWidget;

namespace zorv {
class ZorvButton;
class ZorvSpinner;
} // namespace zorv

namespace zorv::app {

class KillStudioViewModel;
class PortRowDelegate;
namespace screen {
class CardListKeys;
}

// The left pane of the ports and locks screen: every listening TCP port and bound UDP port with its
// owner, a filter, a rescan button, and Free Port on each row (a force kill of the owner, then a
// rescan 0.35 s later). It keeps no state: the filter text and the list live in the view model.
class ListeningPortsPanel final : public QWidget {
    Q_OBJECT
public:
    using RowsModel = KeyedRowsModel<ListeningPortEntry>;

    explicit ListeningPortsPanel(KillStudioViewModel& viewModel, QWidget* parent = nullptr);

    RowsModel& rowsModel() { return *model_; }
    QListView& portList() { return *list_; }
    // Where a row's Free Port button is, in the list's viewport.
    QRect freePortButtonRect(int row) const;
    // The context menu of a row, as a secondary click opens it; the caller owns it.
    QMenu* makeRowMenu(int row);
    // What a row's Free Port button does (and Delete on the row the keyboard is on).
    void freePort(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildEmptyState();
    void propertyChanged(KillStudioProperty property);
    void refresh();
    void layOutHeader();
    void rowPressed(const QPoint& position, Qt::MouseButton button);
    // The Free Port button (or the row's menu) under a point, named by the row; none elsewhere.
    std::optional<std::string> buttonAt(const QPoint& position, Qt::MouseButton button) const;
    PaintedButtonPress buttonPress_;
    bool showTooltip(const QPoint& position, const QPoint& global);

    KillStudioViewModel& viewModel_;
    RowsModel* model_ = nullptr;
    PortRowDelegate* delegate_ = nullptr;
    QListView* list_ = nullptr;
    screen::CardListKeys* keys_ = nullptr;
    QBoxLayout* headerLayout_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* searchGroup_ = nullptr;
    QLineEdit* filter_ = nullptr;
    ZorvButton* refresh_ = nullptr;
    ZorvSpinner* spinner_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QLabel* emptyText_ = nullptr;
};

} // namespace zorv::app
