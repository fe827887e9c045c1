#pragma once

#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioShellPresenter.hpp"

#include <QWidget>
#include <vector>

class QHBoxLayout;

namespace zorv {
class ZorvButton;
}

namespace zorv::app {

class KillStudioViewModel;

// The content of the studio window's header row: brand and version, the status chips that show only
// when there is something to report, and the window's main actions. Chips and texts follow the view
// model's announcements; each chip and action stays the same widget while it is shown, so a press or
// the keyboard on it survives a refresh.
class StudioHeaderBar final : public QWidget {
    Q_OBJECT
public:
    explicit StudioHeaderBar(KillStudioViewModel& viewModel, QWidget* parent = nullptr);

    // The chips shown now, in order.
    const std::vector<studioShell::HeaderChip>& chips() const { return chips_; }
    QWidget* chipWidget(std::size_t index) const;
    ZorvButton& targetButton() const { return *target_; }
    ZorvButton& quickKillButton() const { return *quickKill_; }
    ZorvButton& killFrozenButton() const { return *killFrozen_; }
    QWidget* versionBadge() const { return version_; }
    QWidget* languageMenu() const { return languageMenu_; }

    void refresh(KillStudioProperty property);

    // Below this width the actions show their symbols alone (their names go to their tooltips), so the
    // status chips keep room to be read.
    static constexpr int compactBelowWidth = 1100;
    bool actionsCompact() const { return compact_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyActionTitles();
    void updateChips();
    // True when the chip's size may have changed.
    bool updateChip(QWidget* widget, const studioShell::HeaderChip& chip, bool pillChanged);
    void removeChip(std::size_t index, const std::vector<studioShell::HeaderChip>& staying);
    studioShell::HeaderChipKind chipKind(const QWidget* widget) const;
    static QWidget* focusTarget(QWidget* chip);
    void rebuildLanguageControls();
    void orderTabStops();
    QWidget* makeChip(const studioShell::HeaderChip& chip);

    KillStudioViewModel& viewModel_;
    std::vector<studioShell::HeaderChip> chips_;
    std::vector<QWidget*> chipWidgets_;
    QHBoxLayout* chipRow_ = nullptr;
    QWidget* chipScroll_ = nullptr;
    QHBoxLayout* actions_ = nullptr;
    QWidget* version_ = nullptr;
    ZorvButton* target_ = nullptr;
    ZorvButton* quickKill_ = nullptr;
    ZorvButton* killFrozen_ = nullptr;
    QWidget* feedback_ = nullptr;
    QWidget* languageMenu_ = nullptr;
    ZorvVirtualMemorySummary shownSummary_;
    ZorvLanguage shownLanguage_ = ZorvLanguage::en;
    bool compact_ = false;
};

} // namespace zorv::app
