#pragma once

#include "ZorvKillApp/Views/ScreenSupport/ScreenMenuEntry.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenSymbols.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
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
        // Symbols take the menu's own text colour, so they show on the toolkit's light menu.
        const QColor ink =
            entry.isDestructive ? toQColor(ZorvGlassTokens::danger) : menu->palette().color(QPalette::Text);
        // An "&" in a title is shown as written, not taken as the mark of a keyboard letter.
        QAction* action = menu->addAction(screen::symbolIcon(entry.symbol, ink),
                                          qText(entry.title).replace('&', QStringLiteral("&&")));
        const Command command = entry.command;
        QObject::connect(action, &QAction::triggered, menu, [run, command] { run(command); });
    }
    return menu;
}

} // namespace zorv::app
