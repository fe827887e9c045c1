#pragma once

#include "ZorvKillApp/ViewModels/KillStudioEnums.hpp"
#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"
#include "ZorvKillApp/Views/ScreenSupport/KeyedRowsModel.hpp"
#include "ZorvKillApp/Views/StartupManagerView/StartupItemRowCardDelegate.hpp"
#include "ZorvKillCore/Models/StartupItem.hpp"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <utility>
#include <vector>

class QHBoxLayout;
class QLabel;
class QListView;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace zorv {
class ZorvButton;
class ZorvChip;
} // namespace zorv

namespace zorv::app {

class KillStudioViewModel;
class PlistInspectorSheet;
namespace screen {
class EmptyStatePage;
class FilterField;
class ListOrderHold;
class RescanButton;
} // namespace screen

// The startup tab: autostart entries and systemd units with a search, category chips, a rescan, the
// opt-in deep scan, the desktop's startup settings and "add an app at login"; a card per item with
// its switch, and the startup-file inspector sheet. It keeps no state: everything it shows and sets
// lives in the view model. The first showing with an empty list loads it.
class StartupManagerView final : public QWidget {
    Q_OBJECT
public:
    using RowsModel = KeyedRowsModel<StartupItem>;

    explicit StartupManagerView(KillStudioViewModel& viewModel, QWidget* parent = nullptr);
    // The order hold goes first: the pointer leaves the rows as their widgets are destroyed, and the
    // hold's end would then reach a view already half gone.
    ~StartupManagerView() override;

    RowsModel& rowsModel() { return *model_; }
    QListView& itemList() { return *list_; }
    StartupItemRowCardModel cardAt(int row) const;
    // The card's parts in `row`, in the list's viewport.
    StartupItemRowCardGeometry cardGeometry(int row) const;
    QMenu* makeRowMenu(int row);
    // The inspector sheet while it is shown.
    PlistInspectorSheet* inspector() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildToolbar(QWidget* bar);
    void buildChips(QWidget* bar);
    QWidget* buildLoading();
    void propertyChanged(KillStudioProperty property);
    void refresh();
    void followInspector();
    // Where the toolbar is too narrow for the search field beside every button's title, Deep Scan and
    // Startup Settings show their symbols alone, their titles becoming hover texts.
    void fitToolbar();
    void runHit(int row, StartupItemRowCardGeometry::Hit hit);

    KillStudioViewModel& viewModel_;
    screen::FilterField* search_ = nullptr;
    QToolButton* clearSearch_ = nullptr;
    ZorvButton* add_ = nullptr;
    ZorvButton* deepScan_ = nullptr;
    ZorvButton* settings_ = nullptr;
    QHBoxLayout* toolbarRow_ = nullptr;
    // The two buttons' titles and hover text, and their widths with the titles shown.
    QString deepScanTitle_;
    QString deepScanTooltip_;
    QString settingsTitle_;
    int titledButtonsWidth_ = 0;
    screen::RescanButton* rescan_ = nullptr;
    std::vector<std::pair<StartupCategoryFilter, ZorvChip*>> chips_;
    QStackedWidget* stack_ = nullptr;
    QLabel* loadingText_ = nullptr;
    screen::EmptyStatePage* emptyState_ = nullptr;
    RowsModel* model_ = nullptr;
    StartupItemRowCardDelegate* delegate_ = nullptr;
    QListView* list_ = nullptr;
    screen::ListOrderHold* orderHold_ = nullptr;
    // Cleared by Qt when the sheet goes, also while this view itself is being destroyed.
    QPointer<PlistInspectorSheet> inspector_;
    QTimer progressTicks_; // turns the progress rings of items being switched
};

} // namespace zorv::app
