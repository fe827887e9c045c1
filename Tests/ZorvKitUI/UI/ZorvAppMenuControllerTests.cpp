/*
 * Builds the application's menu bar from descriptions and checks titles, shortcuts, conditions,
 * mnemonics and where each command ends up. MenuFixture owns a controller whose language a test
 * can switch; opening a menu through it runs the update that applies languages and conditions.
 * Tests on text editing add EditingWindow, since the answer depends on which widget holds the
 * focus. The current language, the clipboard, the open windows and the application delegate are
 * shared by the process, so tests set them first or put them back.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKit/UI/ZorvAppKitLauncher.hpp"
#include "ZorvKit/UI/ZorvAppMenuController.hpp"
#include "ZorvKit/UI/ZorvMenuMnemonics.hpp"
#include "ZorvKit/UI/ZorvResponderChain.hpp"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QSet>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using zorv::ZorvAppMenuController;
using zorv::ZorvCustomMenu;
using zorv::ZorvEditMenuOverrides;
using zorv::ZorvLanguage;
using zorv::ZorvMenuElement;
namespace modifiers = zorv::zorvKeyModifiers;

// Texts in failure messages as text.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Showing, activating and focusing take effect through events that can queue further ones, so the
// queue is drained several times before a test reads the result.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

// A title as the menu shows it (a doubled ampersand is one character, the keyboard letter's mark none).
QString shownText(const QAction* item) {
    return zorv::zorvPlainMenuTitle(item->text());
}

// The controller for a menu description, in a language the test sets.
struct MenuFixture {
    // The controller reads this through a callback, so a test can assign it at any time; the
    // titles follow when a menu is opened.
    ZorvLanguage language = ZorvLanguage::en;
    std::unique_ptr<ZorvAppMenuController> controller;

    explicit MenuFixture(std::vector<ZorvMenuElement> fileItems = {},
                         std::optional<ZorvEditMenuOverrides> overrides = std::nullopt,
                         std::vector<ZorvCustomMenu> custom = {}, zorv::ZorvMenuAction onOpenSettings = {},
                         std::string closeKey = "w") {
        // Widgets need a running QApplication, so it has to exist before the controller builds its
        // menus.
        zorv::testing::qtTestApplication();
        // The language callback captures this, so the fixture has to stay where it was
        // constructed.
        controller = std::make_unique<ZorvAppMenuController>(
            "ZorvKill", [this] { return language; }, zorv::ZorvTextProvider{}, std::move(onOpenSettings),
            std::move(fileItems), std::move(overrides), std::move(custom), std::move(closeKey), modifiers::command);
    }

    QStringList topTitles() const {
        QStringList titles;
        for (QAction* top : controller->mainMenu()->actions()) {
            titles << shownText(top);
        }
        return titles;
    }
    // The index counts the menus present, not fixed places: with file items Edit is at 2, without
    // them File is missing and Edit is at 1. An index out of range is a failed assertion in Qt.
    QMenu* menu(int index) const { return controller->mainMenu()->actions().at(index)->menu(); }
    // Each item as "title|shortcut", a divider as "-"; hidden items are left out.
    QStringList items(QMenu* menu) const {
        QStringList shown;
        for (QAction* item : menu->actions()) {
            if (!item->isVisible()) {
                continue;
            }
            // The portable form keeps the expected strings, such as "Ctrl+Shift+Z", independent of
            // the platform and its language.
            shown << (item->isSeparator()
                          ? QString("-")
                          : shownText(item) + "|" + item->shortcut().toString(QKeySequence::PortableText));
        }
        return shown;
    }
    // Finds the first item with the title as shown, so the mnemonic mark does not matter. Hidden
    // items are found too, unlike in items(), and null means that there is none.
    QAction* item(QMenu* menu, const QString& title) const {
        for (QAction* action : menu->actions()) {
            if (shownText(action) == title) {
                return action;
            }
        }
        return nullptr;
    }
    // Opens a menu as the user would, so it brings itself up to date.
    void open(QMenu* menu) { controller->menuNeedsUpdate(menu); }
};

QStringList editItems() {
    return {"Undo|Ctrl+Z", "Redo|Ctrl+Shift+Z", "-", "Cut|Ctrl+X", "Copy|Ctrl+C", "Paste|Ctrl+V", "Select All|Ctrl+A"};
}

// A window with a text field and a list, active, with the focus where a test puts it.
struct EditingWindow {
    QWidget window;
    // Both widgets start without a parent; adding them to the layout makes the window their owner,
    // so they are deleted with it.
    QLineEdit* field = new QLineEdit("selected words");
    QListWidget* list = new QListWidget;

    EditingWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(list);
        window.show();
        window.activateWindow();
        settle();
    }
    ~EditingWindow() { window.hide(); }
    // Focus counts only in the active window and after its events are handled, hence the wait.
    // Tests that validate or trigger an item right afterwards rely on it.
    void focus(QWidget* widget) {
        widget->setFocus();
        settle();
    }
};

} // namespace

// With settings, file items and a custom menu all given, every optional part of the bar appears at
// once. The custom menu comes between Edit and Window.
TEST(ZorvAppMenuController, BuildsTheMenusInOrderWithTheirShortcuts) {
    int settingsOpened = 0;
    MenuFixture fixture(
        {ZorvMenuElement::item([] { return "Export…"; }, "e", modifiers::command, {}, {}, false, [] {})}, std::nullopt,
        {ZorvCustomMenu("Tools", {ZorvMenuElement::item([] { return "Rescan"; }, "r",
                                                        modifiers::shift | modifiers::command, {}, {}, false, [] {})})},
        [&] { ++settingsOpened; });
    EXPECT_EQ(fixture.topTitles(), (QStringList{"ZorvKill", "File", "Edit", "Tools", "Window"}));
    EXPECT_EQ(fixture.items(fixture.menu(0)),
              (QStringList{"Settings…|Ctrl+,", "-", "Send Feedback & Ideas…|", "-", "Hide ZorvKill|Ctrl+H",
                           "Hide Others|Ctrl+Alt+H", "Show All|", "-", "Quit ZorvKill|Ctrl+Q"}));
    EXPECT_EQ(fixture.items(fixture.menu(1)), (QStringList{"Export…|Ctrl+E"}));
    EXPECT_EQ(fixture.items(fixture.menu(2)), editItems());
    EXPECT_EQ(fixture.items(fixture.menu(3)), (QStringList{"Rescan|Ctrl+Shift+R"}));
    EXPECT_EQ(fixture.items(fixture.menu(4)),
              (QStringList{"Minimize|Ctrl+M", "Close Window|Ctrl+W", "-", "Bring All to Front|"}));
    EXPECT_EQ(fixture.menu(4), fixture.controller->windowsMenu());

    // Settings runs the callback passed in, while the commands below are only looked up by name;
    // triggering Quit here could end the test program.
    fixture.item(fixture.menu(0), "Settings…")->trigger();
    EXPECT_EQ(settingsOpened, 1);
    // App and window commands go along the responder chain.
    EXPECT_EQ(fixture.controller->standardAction(fixture.item(fixture.menu(0), "Quit ZorvKill")), "terminate");
    EXPECT_EQ(fixture.controller->standardAction(fixture.item(fixture.menu(4), "Close Window")), "performClose");
}

TEST(ZorvAppMenuController, WithoutSettingsFileOrCloseKey) {
    // Leaving out the file items removes the File menu, leaving out the settings callback removes
    // Settings and its divider, and the empty close key leaves Close Window in place without a
    // shortcut.
    MenuFixture fixture({}, std::nullopt, {}, {}, "");
    EXPECT_EQ(fixture.topTitles(), (QStringList{"ZorvKill", "Edit", "Window"}));
    EXPECT_EQ(fixture.items(fixture.menu(0)).first(), "Send Feedback & Ideas…|");
    EXPECT_EQ(fixture.items(fixture.menu(2)).at(1), "Close Window|");
    // An element with no key ignores its modifiers.
    EXPECT_TRUE(zorv::zorvKeySequence("", modifiers::command | modifiers::shift).isEmpty());
}

TEST(ZorvAppMenuController, OpeningAMenuRetitlesItInTheLanguageInForce) {
    MenuFixture fixture({ZorvMenuElement::item([] { return "Export…"; }, "", 0, {}, {}, false, [] {})});
    fixture.language = ZorvLanguage::tr;
    // The one file item adds a File menu, so there are four menus to open: app, File, Edit and
    // Window.
    for (int index = 0; index < 4; ++index) {
        fixture.open(fixture.menu(index));
    }
    // The File menu's title is translated but its item is not checked, because that title comes
    // from the test's own callback and stays the same in each language.
    EXPECT_EQ(fixture.topTitles(), (QStringList{"ZorvKill", "Dosya", QString::fromUtf8("Düzen"), "Pencere"}));
    EXPECT_EQ(fixture.items(fixture.menu(0)),
              (QStringList{QString::fromUtf8("Geri Bildirim & Fikir Gönder…|"), "-",
                           QString::fromUtf8("ZorvKill Uygulamasını Gizle|Ctrl+H"),
                           QString::fromUtf8("Diğerlerini Gizle|Ctrl+Alt+H"), QString::fromUtf8("Tümünü Göster|"), "-",
                           QString::fromUtf8("ZorvKill Uygulamasından Çık|Ctrl+Q")}));
    EXPECT_EQ(fixture.items(fixture.menu(2)),
              (QStringList{"Geri Al|Ctrl+Z", "Yinele|Ctrl+Shift+Z", "-", "Kes|Ctrl+X", "Kopyala|Ctrl+C",
                           QString::fromUtf8("Yapıştır|Ctrl+V"), QString::fromUtf8("Tümünü Seç|Ctrl+A")}));
    EXPECT_EQ(fixture.items(fixture.menu(3)), (QStringList{QString::fromUtf8("Küçült|Ctrl+M"), "Pencereyi Kapat|Ctrl+W",
                                                           "-", QString::fromUtf8("Tümünü Öne Getir|")}));
}

TEST(ZorvAppMenuController, ConditionsHideDisableAndGuardTheAction) {
    // The conditions capture these flags by reference, so changing a flag changes the answer the
    // next time the controller asks.
    bool hidden = true;
    bool enabled = false;
    int runs = 0;
    MenuFixture fixture({
        ZorvMenuElement::item([] { return "Sometimes"; }, "k", modifiers::command, {}, [&] { return hidden; }, false,
                              [&] { ++runs; }),
        ZorvMenuElement::divider([&] { return hidden; }),
        ZorvMenuElement::item([] { return "Guarded"; }, "g", modifiers::command, [&] { return enabled; }, {}, false,
                              [&] { ++runs; }),
        ZorvMenuElement::item([] { return "Not while typing"; }, "t", modifiers::command, {}, {}, true,
                              [&] { ++runs; }),
    });
    QMenu* file = fixture.menu(1);
    QAction* sometimes = fixture.item(file, "Sometimes");
    QAction* guarded = fixture.item(file, "Guarded");
    QAction* typing = fixture.item(file, "Not while typing");
    fixture.open(file);
    EXPECT_FALSE(sometimes->isVisible());
    // A hidden item is disabled as well, so its shortcut cannot run it out of sight.
    EXPECT_FALSE(sometimes->isEnabled());
    // The divider sits at position 1 and has its own hiding condition, so no stray line remains
    // when the item above it is gone.
    EXPECT_FALSE(file->actions().at(1)->isVisible());
    EXPECT_FALSE(guarded->isEnabled());
    EXPECT_FALSE(fixture.controller->validateMenuItem(sometimes));

    // A shortcut reaches the item while the menu is closed, and the item checks itself first.
    emit file->aboutToHide();
    guarded->trigger();
    EXPECT_EQ(runs, 0);
    // The menu is not opened again after this change, so the run that follows shows that the
    // condition is asked at the moment of the trigger and not taken from the last opening.
    enabled = true;
    guarded->trigger();
    EXPECT_EQ(runs, 1);

    hidden = false;
    fixture.open(file);
    EXPECT_TRUE(sometimes->isVisible());
    EXPECT_TRUE(sometimes->isEnabled());
    EXPECT_TRUE(file->actions().at(1)->isVisible());

    EditingWindow editing;
    editing.focus(editing.field);
    EXPECT_TRUE(ZorvAppMenuController::isTextInputFocused());
    // The last flag of this item forbids it during text input, although it has no enabling
    // condition of its own. Moving the focus to the list is enough to allow it again.
    EXPECT_FALSE(fixture.controller->validateMenuItem(typing));
    editing.focus(editing.list);
    EXPECT_FALSE(ZorvAppMenuController::isTextInputFocused());
    EXPECT_TRUE(fixture.controller->validateMenuItem(typing));
    typing->trigger();
    // The counter is shared by the three items: one run came from Guarded and one from this item.
    EXPECT_EQ(runs, 2);
}

TEST(ZorvAppMenuController, ASubmenuIsRebuiltOnEveryOpening) {
    int openings = 0;
    int chosen = 0;
    MenuFixture fixture({ZorvMenuElement::submenu([] { return "Recent"; },
                                                  [&] {
                                                      ++openings;
                                                      // The list grows by one entry with each call, so its
                                                      // length tells how often the provider ran: once
                                                      // while the menu was built, giving "Entry 0", and
                                                      // twice more after two openings, giving three
                                                      // entries.
                                                      std::vector<ZorvMenuElement> elements;
                                                      for (int i = 0; i < openings; ++i) {
                                                          // The index is captured by value because the title
                                                          // and the action are used after the loop has ended.
                                                          // Adding 1 to it keeps 0 free to mean that nothing
                                                          // was chosen.
                                                          elements.push_back(ZorvMenuElement::item(
                                                              [i] { return "Entry " + std::to_string(i); }, "", 0, {},
                                                              {}, false, [&chosen, i] { chosen = i + 1; }));
                                                      }
                                                      return elements;
                                                  })});
    QMenu* recent = fixture.item(fixture.menu(1), "Recent")->menu();
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(fixture.items(recent), (QStringList{"Entry 0|"}));
    // A QPointer turns null when its object is deleted, which shows that a rebuild destroys the
    // old actions. A plain pointer to a submenu item must therefore not be kept across an opening.
    QPointer<QAction> dropped = recent->actions().at(0);
    fixture.open(recent);
    fixture.open(recent);
    EXPECT_EQ(fixture.items(recent), (QStringList{"Entry 0|", "Entry 1|", "Entry 2|"}));
    EXPECT_EQ(dropped, nullptr);
    recent->actions().at(2)->trigger();
    EXPECT_EQ(chosen, 3);
}

TEST(ZorvAppMenuController, LanguageSubmenuMarksExactlyOneChoice) {
    zorv::testing::qtTestApplication();
    std::vector<ZorvLanguage> selected;
    // The element is used directly, without a controller; its title and items are computed at each
    // call, so they follow the language set in between.
    const auto submenu = ZorvMenuElement::languageSubmenu([] { return ZorvLanguage::current(); },
                                                          [&](ZorvLanguage language) {
                                                              selected.push_back(language);
                                                              ZorvLanguage::setCurrent(language);
                                                          });
    const auto checked = [&] {
        std::vector<std::string> titles;
        for (const auto& element : submenu.items()) {
            // Searching backwards from position 0 can match only at the very start, so this asks
            // whether the title begins with the check mark.
            if (element.kind == ZorvMenuElement::Kind::item && element.title().rfind("\u2713 ", 0) == 0) {
                titles.push_back(element.title());
            }
        }
        return titles;
    };

    ZorvLanguage::setCurrent(ZorvLanguage::tr);
    auto items = submenu.items();
    // There are two entries besides the languages, and the first is the one that follows the
    // system.
    EXPECT_EQ(items.size(), 2 + ZorvLanguage::caseCount);
    EXPECT_EQ(submenu.title(), "Dil");
    EXPECT_EQ(checked(), (std::vector<std::string>{"\u2713 Türkçe (Turkish)"}));

    // Following the system: the system item carries the mark, and stays chosen although the
    // callback sets a language of its own.
    items.front().action();
    EXPECT_EQ(ZorvLanguage::storedPreferenceCode(), "system");
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front(), ZorvLanguage::systemResolved());
    const auto marks = checked();
    ASSERT_EQ(marks.size(), 1u);
    // Only the beginning is compared, since the part in brackets depends on the language of the
    // machine.
    EXPECT_EQ(marks.front().find("\u2713 System Language ("), 0u) << marks.front();

    // Puts the shared language back to English and ends the system preference chosen above.
    ZorvLanguage::setCurrent(ZorvLanguage::en);
}

TEST(ZorvEditMenu, WithoutOverridesEveryItemIsStandard) {
    MenuFixture fixture;
    QMenu* edit = fixture.menu(1);
    QStringList standard;
    for (QAction* item : edit->actions()) {
        if (!item->isSeparator()) {
            standard << QString::fromStdString(fixture.controller->standardAction(item));
        }
    }
    EXPECT_EQ(standard, (QStringList{"undo", "redo", "cut", "copy", "paste", "selectAll"}));
}

TEST(ZorvEditMenu, OverridesYieldToATextFieldBeingEdited) {
    int copies = 0;
    int duplicates = 0;
    bool canUndo = false;
    ZorvEditMenuOverrides overrides;
    overrides.undo = [] {};
    overrides.canUndo = [&] { return canUndo; };
    overrides.redo = [] {};
    overrides.copy = [&] { ++copies; };
    // Duplicate has no standard item, so it appears in the menu only because this is given. Cut
    // and Paste have no override here and stay standard commands.
    overrides.duplicate = [&] { ++duplicates; };
    MenuFixture fixture({}, overrides);
    QMenu* edit = fixture.menu(1);
    EXPECT_EQ(fixture.items(edit), (QStringList{"Undo|Ctrl+Z", "Redo|Ctrl+Shift+Z", "-", "Cut|Ctrl+X", "Copy|Ctrl+C",
                                                "Paste|Ctrl+V", "Duplicate|Ctrl+D", "Select All|Ctrl+A"}));
    // Only the given overrides go through the controller.
    EXPECT_EQ(fixture.controller->standardAction(fixture.item(edit, "Copy")), "");
    EXPECT_EQ(fixture.controller->standardAction(fixture.item(edit, "Paste")), "paste");
    EXPECT_EQ(fixture.controller->standardAction(fixture.item(edit, "Cut")), "cut");

    EditingWindow editing;
    editing.focus(editing.list);
    QAction* undo = fixture.item(edit, "Undo");
    QAction* redo = fixture.item(edit, "Redo");
    // The list has the focus, so the override's own condition decides, and canUndo is still false.
    EXPECT_FALSE(fixture.controller->validateMenuItem(undo));
    EXPECT_TRUE(fixture.controller->validateMenuItem(redo)) << "no condition: always enabled";
    canUndo = true;
    EXPECT_TRUE(fixture.controller->validateMenuItem(undo));
    canUndo = false;

    fixture.item(edit, "Copy")->trigger();
    EXPECT_EQ(copies, 1);

    editing.focus(editing.field);
    editing.field->selectAll();
    // A known text goes in first, so the copy below cannot pass on something left in the clipboard
    // earlier.
    QApplication::clipboard()->setText("before");
    // canUndo is false again, yet Undo is allowed: while the field is being edited the override's
    // condition is not what decides.
    EXPECT_TRUE(fixture.controller->validateMenuItem(undo));
    fixture.item(edit, "Copy")->trigger();
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(QApplication::clipboard()->text(), "selected words");
    // Unlike Copy, Duplicate still runs its override while the field has the focus.
    fixture.item(edit, "Duplicate")->trigger();
    EXPECT_EQ(duplicates, 1);
}

namespace {

// An application delegate that answers Quit itself.
class QuittingDelegate : public QObject {
    Q_OBJECT
public:
    int terminations = 0;
    // Q_INVOKABLE registers the method with the meta-object, so that it can be called by the name
    // "terminate". Since the class is declared in a source file, the generated moc file has to be
    // included below it.
    Q_INVOKABLE void terminate() { ++terminations; }
};

} // namespace

TEST(ZorvResponderChain, CommandsReachTheDelegateThenTheKitsAnswers) {
    zorv::testing::qtTestApplication();
    QuittingDelegate delegate;
    zorv::zorvResponderChain::setApplicationDelegate(&delegate);
    EXPECT_TRUE(zorv::zorvResponderChain::perform("terminate"));
    EXPECT_EQ(delegate.terminations, 1);

    QMainWindow window;
    window.resize(300, 200);
    window.show();
    // A window the window manager passes over, made as the tray icon makes its own on X11: hiding it
    // would take away the one way back to the app.
    QWidget trayIcon(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    trayIcon.resize(22, 22);
    trayIcon.show();
    settle();
    // Nothing has been hidden yet, so there is nothing to show again and the command is not
    // available.
    EXPECT_FALSE(zorv::zorvResponderChain::canPerform("unhideAllApplications"));
    EXPECT_TRUE(zorv::zorvResponderChain::perform("hide"));
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(trayIcon.isVisible());
    EXPECT_FALSE(zorv::zorvResponderChain::applicationWindows().contains(&trayIcon));
    EXPECT_TRUE(zorv::zorvResponderChain::perform("unhideAllApplications"));
    EXPECT_TRUE(window.isVisible());
    // No program hides other programs' windows here.
    EXPECT_FALSE(zorv::zorvResponderChain::canPerform("hideOtherApplications"));
    EXPECT_FALSE(zorv::zorvResponderChain::perform("hideOtherApplications"));
    // The delegate is a local object; without this, the chain would keep a pointer to it after the
    // test ends.
    zorv::zorvResponderChain::setApplicationDelegate(nullptr);
    window.hide();
}

TEST(ZorvAppKitLauncher, TheWindowMenuListsTheOpenWindows) {
    MenuFixture fixture;
    QMainWindow window;
    window.setWindowTitle("Studio");
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    settle();
    QMenu* windows = fixture.controller->windowsMenu();
    zorv::ZorvAppKitLauncher::installWindowsMenu(*windows);
    emit windows->aboutToShow();
    // The second signal stands for a second opening: the window list has to be replaced and not
    // appended to, or "Studio" would be counted twice.
    emit windows->aboutToShow();
    const QStringList items = fixture.items(windows);
    EXPECT_EQ(items.count("Studio|"), 1);
    // The check mark is on the window that was activated above.
    EXPECT_TRUE(fixture.item(windows, "Studio")->isChecked());
    window.hide();
}

#include "ZorvAppMenuControllerTests.moc"

TEST(ZorvAppMenuController, ACommandMenuTitledLikeTheAppLeadsTheAppMenu) {
    int refreshed = 0;
    MenuFixture fixture(
        {}, std::nullopt,
        {ZorvCustomMenu("ZorvKill", {ZorvMenuElement::item([] { return "Refresh"; }, "r", modifiers::command, {}, {},
                                                           false, [&] { ++refreshed; })}),
         ZorvCustomMenu("Tools", {})});
    // "ZorvKill" appears once, because the custom menu of that name is merged into the app menu,
    // its items first and then a divider. Tools stays in the bar although it has no items.
    EXPECT_EQ(fixture.topTitles(), (QStringList{"ZorvKill", "Edit", "Tools", "Window"}));
    QMenu* app = fixture.menu(0);
    fixture.open(app);
    const QStringList items = fixture.items(app);
    // Stops the test here if the list is too short, since the lines below index into it.
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[0], "Refresh|Ctrl+R");
    EXPECT_EQ(items[1], "-");
    EXPECT_EQ(items[2], "Send Feedback & Ideas…|");
    fixture.item(app, "Refresh")->trigger();
    EXPECT_EQ(refreshed, 1);
}

TEST(ZorvAppMenuController, EveryTitleOfTheBarAndOfAMenuHasALetterOfItsOwn) {
    MenuFixture fixture;
    const auto letters = [](const QList<QAction*>& actions) {
        QStringList found;
        for (QAction* action : actions) {
            if (action->isSeparator() || !action->isVisible()) {
                continue;
            }
            const QString text = action->text();
            qsizetype mark = -1;
            // Looks for the first single ampersand, the one that marks a letter. Stopping one
            // short of the end keeps the look at the next character in range.
            for (qsizetype i = 0; i + 1 < text.size(); ++i) {
                if (text[i] == '&' && text[i + 1] != '&') {
                    mark = i;
                    break;
                }
                // A doubled ampersand is text, so both are stepped over; otherwise the second one
                // could be taken for a mark. In "A && &B" the pair at 2 and 3 is skipped and the
                // mark is found at 5.
                if (text[i] == '&') {
                    ++i;
                }
            }
            EXPECT_GE(mark, 0) << text.toStdString();
            // Case is folded because Alt with a letter does not tell "S" from "s". A title without
            // a mark adds an empty string, so the list keeps one entry for each visible title.
            found << (mark >= 0 ? text.mid(mark + 1, 1).toCaseFolded() : QString());
        }
        return found;
    };
    const auto unique = [](const QStringList& list) { return QSet<QString>(list.begin(), list.end()).size(); };
    const QStringList bar = letters(fixture.controller->mainMenu()->actions());
    EXPECT_EQ(bar, (QStringList{"z", "e", "w"}));
    for (int i = 0; i < fixture.controller->mainMenu()->actions().size(); ++i) {
        // Opening comes before reading, so the letters are those of the menu in its current state.
        fixture.open(fixture.menu(i));
        const QStringList inMenu = letters(fixture.menu(i)->actions());
        // If two items shared a letter, the set would be smaller than the list.
        EXPECT_EQ(unique(inMenu), inMenu.size()) << inMenu.join(",").toStdString();
    }
    // A new language picks the letters anew.
    fixture.language = ZorvLanguage::tr;
    fixture.open(fixture.menu(1));
    // Opening a menu renews its own title in the bar as well, mark included.
    EXPECT_EQ(fixture.menu(1)->menuAction()->text(), QString::fromUtf8("&Düzen"));
}

TEST(ZorvMenuMnemonics, PrefersWordStartsAndKeepsAmpersandsAsText) {
    const struct {
        QStringList titles;
        QStringList marked;
    } cases[] = {
        {{"File", "Edit", "Window"}, {"&File", "&Edit", "&Window"}},
        // A taken first letter moves to the next word's start, then to any free letter.
        {{"Copy", "Cut", "Clear"}, {"&Copy", "C&ut", "C&lear"}},
        {{"Send Feedback & Ideas…", "Show All"}, {"&Send Feedback && Ideas…", "Show &All"}},
        {{"Hide", "Hide Others"}, {"&Hide", "Hide &Others"}},
        {{"a", "A", ""}, {"&a", "A", ""}},
        {{QString::fromUtf8("Çık"), QString::fromUtf8("çalış")},
         {QString::fromUtf8("&Çık"), QString::fromUtf8("ç&alış")}},
    };
    // Earlier titles keep their letters: Copy takes c, so Cut gets u and Clear gets l. A title
    // with no free letter is left without a mark, as "A" after "a" and the empty one. "çalış" gets
    // its a because Ç and ç count as the same letter.
    for (const auto& row : cases) {
        EXPECT_EQ(zorv::zorvMnemonicTitles(row.titles), row.marked) << row.titles.join("|").toStdString();
        // Removing the marks must give back the exact titles: "&Send Feedback && Ideas…" loses the
        // mark and its doubled ampersand becomes one again.
        for (qsizetype i = 0; i < row.titles.size(); ++i) {
            EXPECT_EQ(zorv::zorvPlainMenuTitle(row.marked[i]), row.titles[i]);
        }
    }
}
