/*
 * Builds a menu bar from callbacks and keeps titles, visibility and enabled state current by
 * asking those callbacks again each time a menu opens. Maps keyed by action or menu pointer link
 * each item to its callbacks, or to the name of a standard action sent along the responder chain.
 * Opening a menu refreshes its items or, for a submenu, rebuilds them; closing it enables them
 * again so that shortcuts work, and a bound item checks itself once more before acting. Map
 * entries must be dropped before their actions are deleted. An application-wide event filter
 * leaves certain keys to text fields.
 */
#include "ZorvKit/UI/ZorvAppMenuController.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/System/ZorvFeedbackService.hpp"
#include "ZorvKit/UI/ZorvMenuMnemonics.hpp"
#include "ZorvKit/UI/ZorvResponderChain.hpp"
#include "ZorvKit/Utilities/ZorvAppVersion.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace zorv {
namespace {

// A title as menus show it: an ampersand is a character here, never a mnemonic mark.
QString qtext(const std::string& value) {
    // "R&D" becomes "R&&D", which Qt draws as "R&D"; a single ampersand would underline the D
    // instead.
    return QString::fromStdString(value).replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

ZorvAppMenuController::ZorvAppMenuController(std::string appName, std::function<ZorvLanguage()> language,
                                             ZorvTextProvider settingsTitle, ZorvMenuAction onOpenSettings,
                                             std::vector<ZorvMenuElement> fileMenuItems,
                                             std::optional<ZorvEditMenuOverrides> editOverrides,
                                             std::vector<ZorvCustomMenu> customMenus,
                                             std::string closeWindowKeyEquivalent, std::uint32_t closeWindowModifiers,
                                             QObject* parent)
    : QObject(parent), language_(std::move(language)), mainMenu_(new QMenuBar()) {
    // Made here but added to the bar last, so it stands to the right of the custom menus.
    windowsMenu_ = makeMenu(qtext(text("Window", "Pencere")));
    // A command menu titled like the app would be a second menu of the same name beside the app
    // menu: its items lead the app menu instead, so each title names one menu.
    std::vector<ZorvMenuElement> appCommands;
    // Titles are compared once, in the language current at construction. Several menus with the
    // app's name are joined in their given order, and all of them leave `customMenus`, so the loop
    // below does not build them again.
    std::erase_if(customMenus, [&](const ZorvCustomMenu& custom) {
        if (!custom.title || custom.title() != appName) {
            return false;
        }
        appCommands.insert(appCommands.end(), custom.elements.begin(), custom.elements.end());
        return true;
    });
    buildAppMenu(appName, settingsTitle, onOpenSettings, appCommands);
    if (!fileMenuItems.empty()) {
        QMenu* file = makeMenu(qtext(text("File", "Dosya")));
        menuTitleUpdaters_[file] = [this] { return text("File", "Dosya"); };
        append(file, fileMenuItems);
        mainMenu_->addMenu(file);
    }
    QMenu* edit = makeMenu(qtext(text("Edit", "Düzen")));
    menuTitleUpdaters_[edit] = [this] { return text("Edit", "Düzen"); };
    fillEditMenu(edit, editOverrides);
    mainMenu_->addMenu(edit);
    for (const auto& custom : customMenus) {
        QMenu* menu = makeMenu(qtext(custom.title ? custom.title() : std::string()));
        menuTitleUpdaters_[menu] = custom.title;
        append(menu, custom.elements);
        mainMenu_->addMenu(menu);
    }
    buildWindowsMenu(closeWindowKeyEquivalent, closeWindowModifiers);
    mainMenu_->addMenu(windowsMenu_);
    // Runs after the last menu is on the bar, because letters are chosen across all titles of a
    // bar or menu together.
    refreshMnemonics();
    // A text field keeps its own editing keys (Ctrl+Backspace deletes a word) over a menu's shortcut.
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
    }
}

// Qt sends `ShortcutOverride` to the focused widget before it tries shortcuts. Accepting it makes
// Qt deliver the key as ordinary typing, so the menu item does not fire; returning true also keeps
// the event from the widget itself.
bool ZorvAppMenuController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && isEditableTextInput(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::DeleteStartOfWord) || key->matches(QKeySequence::DeleteEndOfWord) ||
            shortcutSkippedWhileEditing(QKeySequence(key->keyCombination()))) {
            key->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// A read-only field does not count, so menu shortcuts keep working there. `QPlainTextEdit` does
// not derive from `QTextEdit`, which is why each has its own test.
bool ZorvAppMenuController::isEditableTextInput(const QObject* object) {
    if (const auto* line = qobject_cast<const QLineEdit*>(object)) {
        return !line->isReadOnly();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(object)) {
        return !plain->isReadOnly();
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(object)) {
        return !rich->isReadOnly();
    }
    return false;
}

// Looks only at bound items flagged `skipWhenEditingText`. If such an item has the shortcut
// Delete, pressing Delete in an editable field edits the text, while elsewhere it triggers the
// item. A key that merely begins a longer sequence is not an exact match and is not held back.
bool ZorvAppMenuController::shortcutSkippedWhileEditing(const QKeySequence& pressed) const {
    for (const auto& [item, binding] : itemBindings_) {
        if (binding.skipWhenEditingText && !item->shortcut().isEmpty() &&
            item->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
            return true;
        }
    }
    return false;
}

ZorvAppMenuController::~ZorvAppMenuController() {
    // A menu bar no window took is still ours (widgets go only while the application lives).
    if (mainMenu_ != nullptr && mainMenu_->parent() == nullptr && QCoreApplication::instance() != nullptr) {
        // The menus are children of the bar and go with it. Once a window has taken the bar it has
        // a parent, and that window deletes it.
        delete mainMenu_;
    }
}

std::string ZorvAppMenuController::text(const char* en, const char* tr) const {
    return zorvText(en, tr, {}, currentLanguage());
}

// Asked again on each call and not stored, so title callbacks give the new words the next time a
// menu opens after a language change.
ZorvLanguage ZorvAppMenuController::currentLanguage() const {
    return language_ ? language_() : ZorvLanguage::current();
}

// Every menu, nested ones included, is a child of the menu bar and not of the menu that shows it.
// Clearing a parent menu therefore does not delete its submenus; `updateMenu` has to do that
// itself.
QMenu* ZorvAppMenuController::makeMenu(const QString& title) {
    auto* menu = new QMenu(title, mainMenu_);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuNeedsUpdate(menu); });
    connect(menu, &QMenu::aboutToHide, this, [this, menu] { menuClosed(menu); });
    return menu;
}

// The settings entry appears only with an `onOpenSettings` action, and an empty `settingsTitle`
// gets a built-in title. Leading items bring their own separator, so without them the menu does
// not start with a line.
void ZorvAppMenuController::buildAppMenu(const std::string& appName, const ZorvTextProvider& settingsTitle,
                                         const ZorvMenuAction& onOpenSettings,
                                         const std::vector<ZorvMenuElement>& leadingItems) {
    QMenu* menu = makeMenu(qtext(appName));
    if (!leadingItems.empty()) {
        append(menu, leadingItems);
        menu->addSeparator();
    }
    if (onOpenSettings) {
        ZorvTextProvider title = settingsTitle;
        if (!title) {
            title = [this] { return text("Settings…", "Ayarlar…"); };
        }
        addBoundItem(menu, {title, {}, {}, false, onOpenSettings}, zorvKeySequence(",", zorvKeyModifiers::command));
        menu->addSeparator();
    }
    addBoundItem(menu,
                 {[this] { return text("Send Feedback & Ideas…", "Geri Bildirim & Fikir Gönder…"); },
                  {},
                  {},
                  false,
                  [this, appName] {
                      // Version and language are read when the item is chosen, not when the menu
                      // is built.
                      ZorvFeedbackService::openInBrowser(
                          appName, ZorvAppVersion::current(ZorvBundleInfo::main(), "1.0.0", "100"),
                          ZorvFeedbackKind::feature, currentLanguage());
                  }},
                 {});
    menu->addSeparator();
    addStandardItem(
        menu,
        [this, appName] { return zorvText("Hide " + appName, appName + " Uygulamasını Gizle", {}, currentLanguage()); },
        "hide", zorvKeySequence("h", zorvKeyModifiers::command));
    addStandardItem(
        menu, [this] { return text("Hide Others", "Diğerlerini Gizle"); }, "hideOtherApplications",
        zorvKeySequence("h", zorvKeyModifiers::option | zorvKeyModifiers::command));
    addStandardItem(menu, [this] { return text("Show All", "Tümünü Göster"); }, "unhideAllApplications", {});
    menu->addSeparator();
    addStandardItem(
        menu,
        [this, appName] { return zorvText("Quit " + appName, appName + " Uygulamasından Çık", {}, currentLanguage()); },
        "terminate", zorvKeySequence("q", zorvKeyModifiers::command));
    mainMenu_->addMenu(menu);
}

// Only the fixed commands are added here. Standard items carry just a name for the responder
// chain, so what they act on is settled when they are chosen.
void ZorvAppMenuController::buildWindowsMenu(const std::string& closeWindowKeyEquivalent,
                                             std::uint32_t closeWindowModifiers) {
    windowsMenu_->setTitle(qtext(text("Window", "Pencere")));
    menuTitleUpdaters_[windowsMenu_] = [this] { return text("Window", "Pencere"); };
    addStandardItem(
        windowsMenu_, [this] { return text("Minimize", "Küçült"); }, "performMiniaturize",
        zorvKeySequence("m", zorvKeyModifiers::command));
    addStandardItem(
        windowsMenu_, [this] { return text("Close Window", "Pencereyi Kapat"); }, "performClose",
        zorvKeySequence(closeWindowKeyEquivalent, closeWindowModifiers));
    windowsMenu_->addSeparator();
    addStandardItem(windowsMenu_, [this] { return text("Bring All to Front", "Tümünü Öne Getir"); }, "arrangeInFront",
                    {});
}

// Each command becomes one of two kinds. Without an override it is a standard item; with one it is
// a bound item that still serves a focused text field first. With a `copy` override, Copy in a
// `QLineEdit` performs the standard "copy", and anywhere else it runs the override.
void ZorvAppMenuController::fillEditMenu(QMenu* menu, const std::optional<ZorvEditMenuOverrides>& overrides) {
    struct EditItem {
        const char* en;
        const char* tr;
        const char* key;
        std::uint32_t modifiers;
        const char* standard;
        ZorvMenuAction override;
        ZorvMenuCondition canDo;
        bool hasCondition;
    };
    const ZorvEditMenuOverrides given = overrides.value_or(ZorvEditMenuOverrides{});
    const auto add = [&](const EditItem& item) {
        // The callbacks outlive `item`, which is a temporary, so they capture copies. The two
        // title pointers are copied as pointers only and must therefore refer to string literals.
        const char* en = item.en;
        const char* tr = item.tr;
        ZorvTextProvider title = [this, en, tr] { return text(en, tr); };
        const QKeySequence shortcut = zorvKeySequence(item.key, item.modifiers);
        if (!overrides || !item.override) {
            addStandardItem(menu, title, item.standard, shortcut);
            return;
        }
        const std::string standard = item.standard;
        ZorvMenuCondition enabled;
        if (item.hasCondition) {
            // A focused text field keeps Undo and Redo enabled even when `canUndo` or `canRedo`
            // says no, since the command then goes to the field. An override without a condition
            // counts as possible.
            enabled = [canDo = item.canDo] { return isTextInputFocused() || !canDo || canDo(); };
        }
        addBoundItem(menu,
                     {title,
                      enabled,
                      {},
                      false,
                      [standard, action = item.override] {
                          if (isTextInputFocused()) {
                              zorvResponderChain::perform(standard);
                          } else {
                              action();
                          }
                      }},
                     shortcut);
    };
    using namespace zorvKeyModifiers;
    add({"Undo", "Geri Al", "z", command, "undo", given.undo, given.canUndo, true});
    add({"Redo", "Yinele", "z", shift | command, "redo", given.redo, given.canRedo, true});
    menu->addSeparator();
    add({"Cut", "Kes", "x", command, "cut", given.cut, {}, false});
    add({"Copy", "Kopyala", "c", command, "copy", given.copy, {}, false});
    add({"Paste", "Yapıştır", "v", command, "paste", given.paste, {}, false});
    // Duplicate has no standard counterpart to fall back on, so it exists only with an override,
    // and it runs that override even while a text field has the focus.
    if (overrides && given.duplicate) {
        addBoundItem(menu, {[this] { return text("Duplicate", "Çoğalt"); }, {}, {}, false, given.duplicate},
                     zorvKeySequence("d", command));
    }
    add({"Select All", "Tümünü Seç", "a", command, "selectAll", given.selectAll, {}, false});
}

// Title and visibility are evaluated once here so the item is right before its menu first opens;
// later `validateMenuItem` evaluates them again. The binding is moved into the map last, after its
// final use.
QAction* ZorvAppMenuController::addBoundItem(QMenu* menu, ItemBinding binding, const QKeySequence& shortcut) {
    auto* item = menu->addAction(qtext(binding.title ? binding.title() : std::string()));
    item->setShortcut(shortcut);
    if (binding.isHidden) {
        item->setVisible(!binding.isHidden());
    }
    itemBindings_[item] = std::move(binding);
    connect(item, &QAction::triggered, this, [this, item] { handleMenuAction(item); });
    return item;
}

// `title` must hold a callable: unlike the title of a bound item, it is called here and in
// `refreshItem` without a test for being empty.
QAction* ZorvAppMenuController::addStandardItem(QMenu* menu, ZorvTextProvider title, const char* action,
                                                const QKeySequence& shortcut) {
    auto* item = menu->addAction(qtext(title()));
    item->setShortcut(shortcut);
    titleUpdaters_[item] = std::move(title);
    standardActions_[item] = action;
    connect(item, &QAction::triggered, this, [this, item] {
        // Looked up at the moment of the click, so an item whose entry has been dropped does
        // nothing.
        const auto standard = standardActions_.find(item);
        if (standard != standardActions_.end()) {
            zorvResponderChain::perform(standard->second);
        }
    });
    return item;
}

void ZorvAppMenuController::append(QMenu* menu, const std::vector<ZorvMenuElement>& elements) {
    for (const auto& element : elements) {
        switch (element.kind) {
        case ZorvMenuElement::Kind::item:
            addBoundItem(
                menu, {element.title, element.isEnabled, element.isHidden, element.skipWhenEditingText, element.action},
                zorvKeySequence(element.keyEquivalent, element.modifiers));
            break;
        case ZorvMenuElement::Kind::divider: {
            QAction* separator = menu->addSeparator();
            if (element.isHidden) {
                separator->setVisible(!element.isHidden());
                // A separator has no binding, so its condition is kept in a map of its own, which
                // `refreshItem` consults.
                hiddenChecks_[separator] = element.isHidden;
            }
            break;
        }
        case ZorvMenuElement::Kind::submenu: {
            const QString title = qtext(element.title ? element.title() : std::string());
            QMenu* submenu = makeMenu(title);
            menuTitleUpdaters_[submenu] = element.title;
            // The title is registered twice because it is refreshed from two sides: this entry
            // updates the row when the parent menu opens, the one above updates the submenu when
            // it opens itself.
            titleUpdaters_[submenu->menuAction()] = element.title;
            dynamicSubmenuBuilders_[submenu] = element.items;
            // Filled at once, although opening the submenu rebuilds it, so that the shortcuts of
            // nested items work before the submenu has ever been opened.
            append(submenu, element.items ? element.items() : std::vector<ZorvMenuElement>{});
            menu->addMenu(submenu);
            break;
        }
        }
    }
}

// Does more than answer: for a bound item it also renews the text and visibility. Hidden comes
// first and ends the check, so `isEnabled` is not asked about a hidden item; next comes the
// text-field rule, then the item's own condition. A standard item depends on whether the responder
// chain can perform it, and an item in neither map counts as valid.
bool ZorvAppMenuController::validateMenuItem(QAction* item) {
    const auto found = itemBindings_.find(item);
    if (found == itemBindings_.end()) {
        const auto standard = standardActions_.find(item);
        return standard == standardActions_.end() || zorvResponderChain::canPerform(standard->second);
    }
    const ItemBinding& binding = found->second;
    if (binding.title) {
        item->setText(qtext(binding.title()));
    }
    if (binding.isHidden) {
        const bool hidden = binding.isHidden();
        item->setVisible(!hidden);
        if (hidden) {
            return false;
        }
    } else {
        item->setVisible(true);
    }
    if (binding.skipWhenEditingText && isTextInputFocused()) {
        return false;
    }
    return !binding.isEnabled || binding.isEnabled();
}

// Bound items get their text inside `validateMenuItem`, standard items from `titleUpdaters_`. What
// remains is submenu rows and separators, which have no enabled state to compute; an item found in
// none of the maps, such as a listed window, is left as it is.
void ZorvAppMenuController::refreshItem(QAction* item) {
    if (itemBindings_.count(item) != 0 || standardActions_.count(item) != 0) {
        if (const auto title = titleUpdaters_.find(item); title != titleUpdaters_.end()) {
            item->setText(qtext(title->second()));
        }
        item->setEnabled(validateMenuItem(item));
        return;
    }
    if (const auto title = titleUpdaters_.find(item); title != titleUpdaters_.end() && title->second) {
        item->setText(qtext(title->second()));
    }
    if (const auto hidden = hiddenChecks_.find(item); hidden != hiddenChecks_.end()) {
        item->setVisible(!hidden->second());
    }
}

// The bar and each top menu are separate sets, so the same letter may serve once in each. Nested
// submenus get theirs when they open.
void ZorvAppMenuController::refreshMnemonics() {
    if (mainMenu_ == nullptr) {
        return;
    }
    QList<QMenu*> menus;
    for (QAction* top : mainMenu_->actions()) {
        if (top->menu() != nullptr) {
            menus << top->menu();
        }
    }
    markMnemonics(mainMenu_->actions());
    for (QMenu* menu : menus) {
        markMnemonics(menu->actions());
    }
}

void ZorvAppMenuController::markMnemonics(const QList<QAction*>& items) {
    QList<QAction*> titled;
    QStringList plain;
    for (QAction* item : items) {
        // Separators and hidden items are left out so that they do not use up a letter.
        if (item->isSeparator() || !item->isVisible()) {
            continue;
        }
        titled << item;
        // Old marks are stripped first, so choosing letters again starts from the bare titles and
        // marks do not pile up.
        plain << zorvPlainMenuTitle(item->text());
    }
    // The result is paired with `titled` by position, so it must hold one title for each plain
    // title, in the same order.
    const QStringList marked = zorvMnemonicTitles(plain);
    for (qsizetype i = 0; i < titled.size(); ++i) {
        if (titled[i]->text() != marked[i]) {
            titled[i]->setText(marked[i]);
        }
    }
}

void ZorvAppMenuController::menuNeedsUpdate(QMenu* menu) {
    // Must come before the marking: refreshing sets item texts without letters, and rebuilding
    // creates new items that have none yet.
    updateMenu(menu);
    // Titles may have changed language: letters are chosen again for the bar and this menu.
    markMnemonics(mainMenu_->actions());
    markMnemonics(menu->actions());
}

void ZorvAppMenuController::updateMenu(QMenu* menu) {
    if (const auto title = menuTitleUpdaters_.find(menu); title != menuTitleUpdaters_.end() && title->second) {
        // Only a title that really changed is set: setting it again, even unchanged, drops its keyboard
        // letter until the letters are chosen anew, and the bar closes the menu that is opening.
        const QString wanted = QString::fromStdString(title->second());
        if (zorvPlainMenuTitle(menu->title()) != wanted) {
            menu->setTitle(qtext(title->second()));
        }
    }
    if (const auto builder = dynamicSubmenuBuilders_.find(menu); builder != dynamicSubmenuBuilders_.end()) {
        // The maps are keyed by pointer, and `clear` deletes the actions. Entries left behind
        // could be picked up by a new action that happens to get the same address. The entry of
        // `menu` itself is kept, so `builder` stays usable.
        unregisterBindings(menu);
        QList<QMenu*> dropped;
        // Submenus are gathered before `clear`, since afterwards no action is left that leads to
        // them.
        for (QAction* item : menu->actions()) {
            if (item->menu() != nullptr) {
                dropped.append(item->menu());
            }
        }
        menu->clear();
        for (QMenu* submenu : dropped) {
            submenu->deleteLater();
        }
        append(menu, builder->second ? builder->second() : std::vector<ZorvMenuElement>{});
        return;
    }
    for (QAction* item : menu->actions()) {
        refreshItem(item);
    }
}

void ZorvAppMenuController::menuClosed(QMenu* menu) {
    // Shortcuts of a closed menu must still reach their items, which check themselves when they act.
    for (QAction* item : menu->actions()) {
        // Only these two kinds are ever disabled by `refreshItem`, so only they are switched back
        // on. Qt ignores the shortcut of a disabled action, so Undo greyed out during one opening
        // would otherwise stay dead after the menu closes.
        if (itemBindings_.count(item) != 0 || standardActions_.count(item) != 0) {
            item->setEnabled(true);
        }
    }
}

// Goes down into submenus first, because their items are reachable only through the rows of this
// menu. The actions must still exist when this runs.
void ZorvAppMenuController::unregisterBindings(QMenu* menu) {
    for (QAction* item : menu->actions()) {
        if (QMenu* submenu = item->menu()) {
            unregisterBindings(submenu);
            menuTitleUpdaters_.erase(submenu);
            dynamicSubmenuBuilders_.erase(submenu);
        }
        itemBindings_.erase(item);
        hiddenChecks_.erase(item);
        titleUpdaters_.erase(item);
        standardActions_.erase(item);
    }
}

// Checks again because `menuClosed` has enabled everything: a shortcut can arrive long after the
// last opening, when the item's condition no longer holds. In that case the action is not run.
void ZorvAppMenuController::handleMenuAction(QAction* item) {
    const auto found = itemBindings_.find(item);
    if (found == itemBindings_.end() || !validateMenuItem(item)) {
        return;
    }
    // A copy: the action may rebuild menus and drop this binding.
    const ZorvMenuAction action = found->second.action;
    if (action) {
        action();
    }
}

// Gives an empty string for bound items and for those not in the map.
std::string ZorvAppMenuController::standardAction(QAction* item) const {
    const auto found = standardActions_.find(item);
    return found == standardActions_.end() ? std::string() : found->second;
}

// Unlike `isEditableTextInput`, this counts read-only fields too, where Copy and Select All still
// make sense. With no active window or no focused widget the casts receive null and the answer is
// false.
bool ZorvAppMenuController::isTextInputFocused() {
    const QWidget* window = QApplication::activeWindow();
    const QWidget* focus = window == nullptr ? nullptr : window->focusWidget();
    return qobject_cast<const QLineEdit*>(focus) != nullptr || qobject_cast<const QTextEdit*>(focus) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(focus) != nullptr;
}

} // namespace zorv
