#pragma once

#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"
#include "ZorvKillApp/Views/StudioShell/QuickProcessRow.hpp"

#include <cstddef>
#include <functional>
#include <vector>

class QVBoxLayout;

namespace zorv::app {

// The rows of a compact process list (the quick-kill panel's, each section of the tray popover's),
// keyed by process id and start time: `show` keeps the row widget of a process still listed and hands
// it the new figures, makes rows only for processes new to the list and removes the rows of those
// gone, so an unchanged list keeps its widgets (and their hover, press and keyboard choice) across
// refreshes. A press on a row that just appeared, moved or took another process under the pointer does
// nothing (`PressGuard`, timed by `now`).
class QuickProcessRowList {
public:
    using StyleFor = std::function<QuickProcessRowStyle(const ProcessEntry&)>;
    // Rows go into `column` from its layout position `firstIndex` on; `wire` gives each new row its
    // callbacks, which read the row's process when they run (`QuickProcessRow::process`).
    QuickProcessRowList(QVBoxLayout& column, int firstIndex, std::function<void(QuickProcessRow&)> wire,
                        screen::PressGuard::Clock now = {});

    // With `keepsOrder` (the user works on the list), the rows still listed keep the order they have
    // and the new ones follow them, so no row moves under the pointer or the keyboard's choice.
    void show(const std::vector<ProcessEntry>& processes, ZorvLanguage language, const StyleFor& style,
              bool keepsOrder = false);
    const std::vector<QuickProcessRow*>& rows() const { return rows_; }

    // The keyboard's choice among `rows` (the rows of one list, or of several in their order): the
    // row wearing it, and a step down (+1) or up (-1). From no choice a step down chooses the first
    // row and a step up the last; at either end the choice stays. Returns the chosen row, or none
    // when there are no rows.
    static QuickProcessRow* chosen(const std::vector<QuickProcessRow*>& rows);
    static QuickProcessRow* moveChoice(const std::vector<QuickProcessRow*>& rows, int step);

private:
    QVBoxLayout& column_;
    int firstIndex_;
    std::function<void(QuickProcessRow&)> wire_;
    std::vector<QuickProcessRow*> rows_;
    screen::PressGuard* guard_ = nullptr;
};

} // namespace zorv::app
