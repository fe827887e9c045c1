#pragma once

#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"
#include "ZorvKillApp/Views/MenuBar/MenuBarPopoverModel.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PaintedButtonPress.hpp"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QLabel;
class QVBoxLayout;

namespace zorv {
class ZorvButton;
class ZorvElidedLabel;
class ZorvSuiteAppEnvironment;
class ZorvSuiteQuickActionsStrip;
class ZorvSymbolIcon;
} // namespace zorv

namespace zorv::app {

class KillStudioViewModel;
class QuickProcessRow;
class QuickProcessRowList;
namespace screen {
class FloatingRowList;
class ListOrderHold;
} // namespace screen

// The tray popover: a compact control panel that works without the studio window. Header (crosshair,
// refresh), chips (virtual memory, temperature, the sibling apps), the suite quick actions and offload
// banner, the troubled processes with "Kill All", the running apps, and a footer that opens the studio
// window, toggles the quick-kill panel and quits. 390 points wide; its height follows its content.
// The rows of both lists stay with their processes across refreshes; Tab reaches them as one stop, the
// arrow keys choose a row of either list, Enter force-kills the chosen one and the Menu key opens its menu.
class MenuBarKillPopoverView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 390;

    // `onQuit` is the app's orderly quit.
    MenuBarKillPopoverView(KillStudioViewModel& viewModel, std::function<void()> onOpenStudio,
                           std::function<void()> onQuit, std::shared_ptr<ZorvSuiteAppEnvironment> suite = nullptr,
                           QWidget* parent = nullptr);

    const MenuBarPopoverModel& model() const { return model_; }
    QWidget* troubledSection() const { return troubled_; }
    const std::vector<QuickProcessRow*>& troubledRows() const;
    const std::vector<QuickProcessRow*>& appRows() const;
    ZorvButton& killAllButton() const { return *killAll_; }
    ZorvButton& openStudioButton() const { return *openStudio_; }
    ZorvButton& quickKillButton() const { return *quickKill_; }
    ZorvButton& quitButton() const { return *quit_; }
    ZorvButton& targetButton() const { return *target_; }
    ZorvButton& refreshButton() const { return *refresh_; }

    ~MenuBarKillPopoverView() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onPropertyChanged(KillStudioProperty property);
    // While hidden nothing is rebuilt; the next show catches up.
    bool stale_ = false;
    QWidget* makeHeader();
    QWidget* makeChips();
    QWidget* makeFooter();
    // Everything, or all but the quick-actions strip.
    void rebuild(bool withStrip = true);
    void rebuildStrip();
    void showRows();
    void refreshTexts();
    void wireRow(QuickProcessRow& row);
    // Both lists' rows, the troubled ones first: the order the arrow keys walk.
    std::vector<QuickProcessRow*> allRows() const;
    // Puts the rows in the Tab order after Kill All, with one of them a Tab stop.
    void placeRowsInTabOrder();
    // Rings `row` and gives it the keyboard.
    void chooseRow(QuickProcessRow& row);
    void ringChangedLater();
    // A key on a row; true when the rows took it.
    bool rowKey(QKeyEvent& key);
    // While rows are being shown: a row that goes hands the keyboard to its neighbour afterwards.
    bool showingRows_ = false;
    PaintedButtonPress rowKeyPress_;

    KillStudioViewModel& viewModel_;
    std::function<void()> onOpenStudio_;
    std::function<void()> onQuit_;
    std::shared_ptr<ZorvSuiteAppEnvironment> suite_;
    MenuBarPopoverModel model_;

    ZorvButton* target_ = nullptr;
    ZorvButton* refresh_ = nullptr;
    ZorvSymbolIcon* vmIcon_ = nullptr;
    ZorvElidedLabel* vmText_ = nullptr;
    QLabel* temperature_ = nullptr;
    QWidget* ramChip_ = nullptr;
    QWidget* pulseChip_ = nullptr;
    QVBoxLayout* stripSlot_ = nullptr;
    QWidget* strip_ = nullptr;
    ZorvSuiteQuickActionsStrip* quickActions_ = nullptr;
    QWidget* banner_ = nullptr;
    QWidget* troubled_ = nullptr;
    QLabel* troubledLabel_ = nullptr;
    ZorvButton* killAll_ = nullptr;
    QVBoxLayout* troubledRowsColumn_ = nullptr;
    std::unique_ptr<QuickProcessRowList> troubledRows_;
    screen::FloatingRowList* appsScroll_ = nullptr;
    QLabel* appsHeading_ = nullptr;
    QVBoxLayout* appRowsColumn_ = nullptr;
    std::unique_ptr<QuickProcessRowList> appRows_;
    screen::ListOrderHold* orderHold_ = nullptr;
    ZorvButton* openStudio_ = nullptr;
    ZorvButton* quickKill_ = nullptr;
    ZorvButton* quit_ = nullptr;
};

} // namespace zorv::app
