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
class ZorvSuiteAppEnvironment;
}

namespace zorv::app {

class KillStudioViewModel;
class QuickProcessRow;
class StudioSymbolButton;
namespace screen {
class FloatingRowList;
}

// The content of the floating quick-kill panel: a search field over the processes (its text is the
// view model's `hudSearchQuery`), the matches with a Kill button and the process menu on each, a
// shortcut to the window-targeting crosshair, and a footer with virtual memory, temperature and the
// RAM app's offload. Enter force-kills the top match; every action that acts closes the panel through
// `onDismiss`. It keeps no state of its own.
class FloatingQuickKillHUDView final : public QWidget {
    Q_OBJECT
public:
    FloatingQuickKillHUDView(KillStudioViewModel& viewModel, std::function<void()> onDismiss,
                             std::shared_ptr<ZorvSuiteAppEnvironment> suite = nullptr, QWidget* parent = nullptr);

    QLineEdit& searchField() const { return *search_; }
    const std::vector<QuickProcessRow*>& rows() const { return rows_; }
    QLabel* emptyText() const { return empty_; }
    StudioSymbolButton& targetButton() const { return *target_; }
    QLabel& footerHint() const { return *footerHint_; }

    // Enter in the search field: force-kills the first match (confirmation as the view model's rule
    // says) and closes the panel; nothing at all when nothing matches.
    void submit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onPropertyChanged(KillStudioProperty property);
    // While hidden nothing is rebuilt; the next show catches up.
    bool stale_ = false;
    void rebuildRows();
    void refreshTexts();
    void refreshFooter();
    void dismissThen(const std::function<void()>& action);

    KillStudioViewModel& viewModel_;
    std::function<void()> onDismiss_;
    std::shared_ptr<ZorvSuiteAppEnvironment> suite_;
    QLineEdit* search_ = nullptr;
    StudioSymbolButton* target_ = nullptr;
    screen::FloatingRowList* scroll_ = nullptr;
    QVBoxLayout* rowColumn_ = nullptr;
    std::vector<QuickProcessRow*> rows_;
    QLabel* empty_ = nullptr;
    QLabel* footerVM_ = nullptr;
    QLabel* footerHint_ = nullptr;
    QLabel* footerTemperature_ = nullptr;
    StudioSymbolButton* offload_ = nullptr;
};

} // namespace zorv::app
