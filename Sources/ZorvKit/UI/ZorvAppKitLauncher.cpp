/*
 * Sets up the delegate and the menus of an app, then hands control to Qt's event loop. The
 * delegate and the menu controller live in function-local statics, so they outlast the call that
 * installed them and a later call replaces them. The Window menu is kept current by rebuilding its
 * window list on every opening, not by following windows as they come and go.
 */
#include "ZorvKit/UI/ZorvAppKitLauncher.hpp"

#include "ZorvKit/UI/ZorvAppActivationDelegate.hpp"
#include "ZorvKit/UI/ZorvResponderChain.hpp"
#include "ZorvKit/UI/ZorvSymbolTheme.hpp"
#include "ZorvKit/UI/ZorvWindowActivation.hpp"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

namespace zorv {
namespace {

// The application refers to its delegate without owning it; these two are what keeps them alive.
std::unique_ptr<QObject>& strongDelegate() {
    static std::unique_ptr<QObject> delegate;
    return delegate;
}

std::unique_ptr<ZorvAppMenuController>& strongMenuController() {
    static std::unique_ptr<ZorvAppMenuController> controller;
    return controller;
}

constexpr const char* windowListItem = "zorvWindowListItem";

void listWindows(QMenu& menu) {
    for (QAction* item : menu.actions()) {
        // The property marks the items this function added on an earlier opening, so the menu's
        // own commands are left alone and the list never doubles.
        if (item->property(windowListItem).toBool()) {
            menu.removeAction(item);
            // `removeAction` only takes the item off the menu, which still owns it as a child.
            // Without the deletion each opening would leave the previous list in memory.
            item->deleteLater();
        }
    }
    QList<QWidget*> windows;
    for (QWidget* widget : zorvResponderChain::applicationWindows()) {
        if (widget->isVisible()) {
            windows.append(widget);
        }
    }
    // Returning before the separator is added keeps a stray line from ending the menu when no
    // window is shown.
    if (windows.isEmpty()) {
        return;
    }
    QAction* separator = menu.addSeparator();
    separator->setProperty(windowListItem, true);
    for (QWidget* window : windows) {
        QAction* item = menu.addAction(window->windowTitle());
        item->setProperty(windowListItem, true);
        item->setCheckable(true);
        item->setChecked(window->isActiveWindow());
        // A window can be destroyed while its item still exists; the guarded pointer is then null
        // and choosing the item does nothing.
        QPointer<QWidget> target(window);
        QObject::connect(item, &QAction::triggered, item, [target] {
            if (target != nullptr) {
                target->showNormal();
                zorvActivateWindow(*target);
            }
        });
    }
}

} // namespace

void ZorvAppKitLauncher::installWindowsMenu(QMenu& menu) {
    QPointer<QMenu> guarded(&menu);
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [guarded] {
        if (guarded != nullptr) {
            listWindows(*guarded);
        }
    });
}

int ZorvAppKitLauncher::run(const std::string& appName, std::unique_ptr<QObject> delegate,
                            std::function<ZorvLanguage()> language, ZorvTextProvider settingsTitle,
                            ZorvMenuAction onOpenSettings, std::vector<ZorvMenuElement> fileMenuItems,
                            std::optional<ZorvEditMenuOverrides> editOverrides, std::vector<ZorvCustomMenu> customMenus,
                            std::string closeWindowKeyEquivalent, std::uint32_t closeWindowModifiers) {
    zorvUseSymbolIconTheme();
    strongDelegate() = std::move(delegate);
    zorvResponderChain::setApplicationDelegate(strongDelegate().get());
    strongMenuController() = std::make_unique<ZorvAppMenuController>(
        appName, std::move(language), std::move(settingsTitle), std::move(onOpenSettings), std::move(fileMenuItems),
        std::move(editOverrides), std::move(customMenus), std::move(closeWindowKeyEquivalent), closeWindowModifiers);
    ZorvAppMenuController& controller = *strongMenuController();
    // Menu bars belong to windows here: the app's main window carries it.
    if (auto* window = qobject_cast<QMainWindow*>(ZorvAppActivationDelegate::studioWindow())) {
        // The window takes ownership of the bar. When there is no main window yet, the bar stays
        // without a parent and the controller deletes it in its destructor.
        window->setMenuBar(controller.mainMenu());
    }
    // The controller connected its own handler to this menu while it was being built, and Qt runs
    // slots in connection order: the fixed items are refreshed first, then the window list is
    // rebuilt.
    installWindowsMenu(*controller.windowsMenu());
    return QApplication::exec();
}

QObject* ZorvAppKitLauncher::installedDelegate() {
    return strongDelegate().get();
}

ZorvAppMenuController* ZorvAppKitLauncher::installedMenuController() {
    return strongMenuController().get();
}

} // namespace zorv
