#pragma once

#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessCardListView.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessListPresenter.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessRowCardDelegate.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ListOrderHold.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PaintedCardList.hpp"

#include <QWidget>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

class QAbstractButton;
class QAction;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace zorv {
class ZorvButton;
class ZorvChip;
} // namespace zorv

namespace zorv::app {

class KillStudioViewModel;
class ProcessListModel;

// The process list of the first three studio tabs: toolbar, quick-filter chips and the process cards
// (or the empty state). It keeps no state of its own: it draws the view model's published state and
// every control writes to the view model.
class ProcessListView final : public QWidget {
    Q_OBJECT
public:
    explicit ProcessListView(KillStudioViewModel& viewModel, QWidget* parent = nullptr);
    // The order hold goes first: the list's own children lose the keyboard as they are destroyed, and
    // the hold's end would then reload the rows of a list already half gone.
    ~ProcessListView() override;

    ProcessListModel& listModel() { return *model_; }
    QListView& cardList() { return *list_; }
    // The horizontally scrolling strip of quick-filter chips.
    QWidget& chipBar() { return *chipBar_; }

    // Ticks or unticks the card in `row` for the bulk kill (what its check box does).
    void toggleTick(int row);
    // Selects the card in `row` for the inspector (what a tap on the card does).
    void selectRow(int row);
    // What the card's Kill button does: a force kill, asked for as the confirmation setting says.
    void killRow(int row);
    // What the Delete key does: the Kill button of the selected card (the one the inspector shows),
    // never of a card the keyboard reached some other way; nothing while no listed card is selected.
    void killSelectedRow();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildToolbar(QWidget* bar);
    void buildChips(QWidget* bar);
    QWidget* buildEmptyState();
    void propertyChanged(KillStudioProperty property);
    // Publishes the view model's rows; with `keepsOrder`, while the user works on the list, in the
    // order the cards have now (new processes after them), where a process that has exited keeps its
    // card, marked as exited, until the hold ends.
    void reloadRows(bool keepsOrder = false);
    // Puts the keyboard on the selected card, or on none while no listed card is selected.
    void keepKeyboardOnSelection();
    // The selected card's row, or -1 when no listed card is selected.
    int selectedRow() const;
    // Whether the keys go to the card list (its window's keyboard widget).
    bool keyboardOnList() const;
    // Whether the process of the card with `key` has ended (its card shows it exited, or no pass lists it).
    bool isRingedGone(std::uint64_t key) const;
    // The ringed card at `row` (whose process, `goneKey`, has ended) hands the keyboard and the selection
    // to the nearest card below of a running process, else above; to none when there is no such card.
    void ringNeighbourOf(int row, std::uint64_t goneKey);
    void refreshChrome();
    // Shows the view model's sort mode in the picker.
    void showSortMode();
    // The ticked processes of the snapshot that the list does not show.
    std::size_t hiddenTickedCount() const;
    // Gives the Kill Selected button the room the toolbar has beside a usable search field: its title
    // where that fits, else its count alone, else the count cut short with "…"; shortened, the whole
    // title shows on hover.
    void fitKillSelected();
    screen::PaintedCardActions cardActions();
    // What a click on a card's drawn button, or on its plain area, does.
    void cardClicked(int row, ProcessRowCardGeometry::Hit hit);

    KillStudioViewModel& viewModel_;
    ProcessListModel* model_ = nullptr;
    ProcessRowCardDelegate* delegate_ = nullptr;
    screen::PaintedCardList* cards_ = nullptr;
    screen::ListOrderHold* orderHold_ = nullptr;
    // The keys of the cards of processes that have exited while the list was held.
    std::unordered_set<std::uint64_t> exited_;
    ProcessCardListView* list_ = nullptr;
    QLineEdit* search_ = nullptr;
    QAction* clearSearch_ = nullptr;
    QHBoxLayout* toolbarRow_ = nullptr;
    QWidget* sortPicker_ = nullptr;
    QLabel* sortLabel_ = nullptr;
    QComboBox* sort_ = nullptr;
    ZorvButton* killSelected_ = nullptr;
    QString killSelectedTitle_;
    // What the toolbar, chips and empty state show now: a refresh that leaves it as it was sets none of them.
    std::optional<ProcessListState> shownChrome_;
    struct EmptySymbol {
        std::string name;
        bool allClear = false;
        qreal pixelRatio = 1;
        bool operator==(const EmptySymbol&) const = default;
    };
    std::optional<EmptySymbol> shownEmptySymbol_;
    QString killSelectedShortTitle_;
    ZorvButton* refresh_ = nullptr;
    std::vector<ZorvChip*> chips_;
    QStackedWidget* stack_ = nullptr;
    QWidget* chipBar_ = nullptr;
    QLabel* emptyIcon_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyDetail_ = nullptr;
    QAbstractButton* emptyClearSearch_ = nullptr;
    QAbstractButton* emptyShowAll_ = nullptr;
};

} // namespace zorv::app
