#pragma once

#include "ZorvKillApp/Views/ScreenSupport/ScreenMenuEntry.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QAction>
#include <QMenu>
#include <functional>
#include <vector>

namespace zorv::app {

// A context menu of the entries, each a text with its symbol; destructive entries carry their symbol
// in the danger colour. Choosing an entry hands its command to `run`. The caller owns the menu.
template <class Command>
QMenu* makeScreenMenu(const std::vector<ScreenMenuEntry<Command>>& entries, std::function<void(Command)> run,
                      QWidget* parent) {
    auto* menu = new QMenu(parent);
    for (const auto& entry : entries) {
        if (entry.separatorBefore) {
            menu->addSeparator();
        }
        const ZorvColor ink = entry.isDestructive ? ZorvGlassTokens::danger : ZorvGlassTokens::textSecondary;
        QAction* action = menu->addAction(screenpaint::symbolIcon(entry.symbol, ink), screenpaint::qText(entry.title));
        const Command command = entry.command;
        QObject::connect(action, &QAction::triggered, menu, [run, command] { run(command); });
    }
    return menu;
}

} // namespace zorv::app
