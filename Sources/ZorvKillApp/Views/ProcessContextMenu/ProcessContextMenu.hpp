#pragma once

#include "ZorvKillApp/Views/ProcessContextMenu/ProcessMenuModel.hpp"

#include <QMenu>
#include <functional>

class QWidget;

namespace zorv {
class ZorvSuiteAppEnvironment;
}

namespace zorv::app {

class KillStudioViewModel;

// The view model's and the suite's answers the menu needs for one process, read at the moment the
// menu is built.
ProcessMenuContext processMenuContext(const KillStudioViewModel& viewModel, const ProcessEntry& process,
                                      const ZorvSuiteAppEnvironment& suite);

// Hands one chosen item to the view model, then runs `onActionCompleted` for the items that call it.
// Kills go through `requestAction` (so the confirmation setting applies), pause, resume and priority
// straight to `performAction` with the guard list in force.
void runProcessMenuEntry(KillStudioViewModel& viewModel, const ProcessEntry& process, const ProcessMenuEntry& entry,
                         const std::function<void()>& onActionCompleted = {});

// The action menu's window: items marked destructive draw their text in the danger colour.
class ProcessActionMenu final : public QMenu {
    Q_OBJECT
public:
    // The action property that marks an item destructive.
    static constexpr const char* destructiveProperty = "zorvDestructive";

    explicit ProcessActionMenu(QWidget* parent = nullptr);

    // How the style draws `action`: the menu's look, with the danger colour for a destructive item.
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

// A context menu for `process`, built from the current state; its actions call the view model. The
// caller owns the menu (it is parented to `parent` when one is given).
QMenu* makeProcessContextMenu(KillStudioViewModel& viewModel, const ProcessEntry& process, QWidget* parent,
                              std::function<void()> onActionCompleted = {});

} // namespace zorv::app
