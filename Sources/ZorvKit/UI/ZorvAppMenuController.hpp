#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/UI/ZorvEditMenuOverrides.hpp"
#include "ZorvKit/UI/ZorvMenuElement.hpp"

#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorv {

// Builds an app's menu bar from a menu description and keeps it current: the app menu, File (when
// given items), Edit, the custom menus and Window, in that order; a custom menu titled like the app
// has its items lead the app menu instead, so no two menus share a title. Every title of the bar and
// of each menu carries a keyboard letter of its own (Alt+letter opens a menu). Every title is made again in the
// language in force each time its menu opens; items are shown, hidden, enabled and disabled by their
// conditions; submenus can be rebuilt on every opening. Items without a callback of their own carry a
// standard command that the responder chain answers (`zorvResponderChain`). A shortcut is checked like
// a menu opening before its item acts. GUI thread only.
class ZorvAppMenuController : public QObject {
    Q_OBJECT
public:
    ZorvAppMenuController(std::string appName, std::function<ZorvLanguage()> language, ZorvTextProvider settingsTitle,
                          ZorvMenuAction onOpenSettings, std::vector<ZorvMenuElement> fileMenuItems,
                          std::optional<ZorvEditMenuOverrides> editOverrides, std::vector<ZorvCustomMenu> customMenus,
                          std::string closeWindowKeyEquivalent, std::uint32_t closeWindowModifiers,
                          QObject* parent = nullptr);
    ~ZorvAppMenuController() override;

    // The menu bar; a main window that takes it (`setMenuBar`) owns it from then on.
    QMenuBar* mainMenu() const { return mainMenu_; }
    QMenu* windowsMenu() const { return windowsMenu_; }

    // Whether the item may act now, with its title and hidden state brought up to date.
    bool validateMenuItem(QAction* item);
    // Brings a menu up to date just before it opens.
    void menuNeedsUpdate(QMenu* menu);
    // Gives every title of the bar and of each menu its keyboard letter again (after titles changed).
    void refreshMnemonics();

    // True when the active window's keyboard focus is in a text field or text view.
    static bool isTextInputFocused();

    // The standard command an item carries, empty for items that call back into the controller.
    std::string standardAction(QAction* item) const;

protected:
    // Hands a text field the keys it edits with (a word deleted, a shortcut its item skips while text is
    // edited) before any menu shortcut sees them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ItemBinding {
        ZorvTextProvider title;
        ZorvMenuCondition isEnabled;
        ZorvMenuCondition isHidden;
        bool skipWhenEditingText = false;
        ZorvMenuAction action;
    };

    ZorvLanguage currentLanguage() const;
    std::string text(const char* en, const char* tr) const;
    QMenu* makeMenu(const QString& title);
    void buildAppMenu(const std::string& appName, const ZorvTextProvider& settingsTitle,
                      const ZorvMenuAction& onOpenSettings, const std::vector<ZorvMenuElement>& leadingItems);
    void updateMenu(QMenu* menu);
    static void markMnemonics(const QList<QAction*>& items);
    void fillEditMenu(QMenu* menu, const std::optional<ZorvEditMenuOverrides>& overrides);
    void buildWindowsMenu(const std::string& closeWindowKeyEquivalent, std::uint32_t closeWindowModifiers);
    QAction* addBoundItem(QMenu* menu, ItemBinding binding, const QKeySequence& shortcut);
    QAction* addStandardItem(QMenu* menu, ZorvTextProvider title, const char* action, const QKeySequence& shortcut);
    void append(QMenu* menu, const std::vector<ZorvMenuElement>& elements);
    void unregisterBindings(QMenu* menu);
    void refreshItem(QAction* item);
    void handleMenuAction(QAction* item);
    static bool isEditableTextInput(const QObject* object);
    bool shortcutSkippedWhileEditing(const QKeySequence& pressed) const;
    void menuClosed(QMenu* menu);

    std::function<ZorvLanguage()> language_;
    QPointer<QMenuBar> mainMenu_;
    QPointer<QMenu> windowsMenu_;
    std::unordered_map<QAction*, ItemBinding> itemBindings_;
    std::unordered_map<QAction*, ZorvMenuCondition> hiddenChecks_;
    std::unordered_map<QAction*, ZorvTextProvider> titleUpdaters_;
    std::unordered_map<QMenu*, ZorvTextProvider> menuTitleUpdaters_;
    std::unordered_map<QMenu*, std::function<std::vector<ZorvMenuElement>()>> dynamicSubmenuBuilders_;
    std::unordered_map<QAction*, std::string> standardActions_;
};

} // namespace zorv
