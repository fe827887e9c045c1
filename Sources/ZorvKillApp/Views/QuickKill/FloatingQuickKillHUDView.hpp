#pragma once

#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace zorv {
class ZorvButton;
class ZorvSuiteAppEnvironment;
} // namespace zorv

namespace zorv::app {

class KillStudioViewModel;
class QuickProcessRow;
class QuickProcessRowList;
namespace screen {
class FloatingRowList;
class ListOrderHold;
} // namespace screen

// The content of the floating quick-kill panel: a search field over the processes (its text is the
// view model's `hudSearchQuery`), the matches with a Kill button and the process menu on each, a
// shortcut to the window-targeting crosshair, and a footer with virtual memory, temperature and the
// RAM app's offload. The arrow keys choose a row, Enter force-kills the chosen row (else the top
// match); every action that acts closes the panel through `onDismiss`. It keeps no state of its own
// beyond the row widgets, which stay with their processes across refreshes.
class FloatingQuickKillHUDView final : public QWidget {
    Q_OBJECT
public:
    FloatingQuickKillHUDView(KillStudioViewModel& viewModel, std::function<void()> onDismiss,
                             std::shared_ptr<ZorvSuiteAppEnvironment> suite = nullptr, QWidget* parent = nullptr);
    ~FloatingQuickKillHUDView() override;

    QLineEdit& searchField() const { return *search_; }
    const std::vector<QuickProcessRow*>& rows() const;
    QLabel* emptyText() const { return empty_; }
    ZorvButton& targetButton() const { return *target_; }
    QLabel& footerHint() const { return *footerHint_; }

    // Enter in the search field: force-kills the row the arrow keys chose, else the first match of a
    // typed search (confirmation as the view model's rule says), and closes the panel; nothing at all
    // when no row is chosen and nothing typed matches.
    void submit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onPropertyChanged(KillStudioProperty property);
    // While hidden nothing is rebuilt; the next show catches up.
    bool stale_ = false;
    // With `keepsOrder`, a new pass: rows keep their order while the user works on the panel.
    void showRows(bool keepsOrder = false);
    void refreshTexts();
    void refreshFooter();
    // The footer's hint, which says what Enter does now.
    void refreshHint();
    void dismissThen(const std::function<void()>& action);
    // Opens the menu of the row the arrow keys chose, beside it; false when no row is chosen.
    bool openChosenRowMenu();

    KillStudioViewModel& viewModel_;
    std::function<void()> onDismiss_;
    std::shared_ptr<ZorvSuiteAppEnvironment> suite_;
    QLineEdit* search_ = nullptr;
    ZorvButton* target_ = nullptr;
    screen::FloatingRowList* scroll_ = nullptr;
    std::unique_ptr<QuickProcessRowList> rows_;
    screen::ListOrderHold* orderHold_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* footerVM_ = nullptr;
    QLabel* footerHint_ = nullptr;
    QLabel* footerTemperature_ = nullptr;
    ZorvButton* offload_ = nullptr;
};

} // namespace zorv::app
