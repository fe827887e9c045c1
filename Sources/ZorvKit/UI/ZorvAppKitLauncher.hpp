#pragma once

#include "ZorvKit/UI/ZorvAppMenuController.hpp"

#include <QObject>
#include <memory>

class QMenu;

namespace zorv {

// Starts an app of the maker's suite in one call, and lists the app's windows in its Window menu.
class ZorvAppKitLauncher {
public:
    ZorvAppKitLauncher() = delete;

    // With the QApplication made: keeps `delegate` (releasing an earlier one) as the application
    // delegate that menu commands reach, builds a menu controller from the other arguments and keeps
    // it, gives its menu bar to the app's main window (when there is one yet) and lists the app's
    // windows in its Window menu, then runs the event loop and returns its status.
    static int run(const std::string& appName, std::unique_ptr<QObject> delegate,
                   std::function<ZorvLanguage()> language, ZorvTextProvider settingsTitle,
                   ZorvMenuAction onOpenSettings, std::vector<ZorvMenuElement> fileMenuItems,
                   std::optional<ZorvEditMenuOverrides> editOverrides, std::vector<ZorvCustomMenu> customMenus,
                   std::string closeWindowKeyEquivalent, std::uint32_t closeWindowModifiers);

    // Makes `menu` list the app's ordinary windows below its own items each time it opens: one checkable
    // item per shown window, titled by the window, checked for the active one, bringing it to the front.
    static void installWindowsMenu(QMenu& menu);

    // What `run` keeps.
    static QObject* installedDelegate();
    static ZorvAppMenuController* installedMenuController();
};

} // namespace zorv
