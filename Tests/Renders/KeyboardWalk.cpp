#include "Renders/StudioShellSheets.hpp"
#include "Support/QtTestApplication.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/ViewModels/KillStudioEnums.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/AppDelegate/ZorvKillAppSystemHost.hpp"
#include "ZorvKillApp/Views/DesktopPanels.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/UI/ZorvSymbolTheme.hpp"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <cctype>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Walks every tab of the studio window, and every sheet and dialog the app opens over it, with the
// keyboard alone, as a keyboard user does: every control must be among the Tab stops, and every stop
// must show where the keyboard is. A sheet or dialog must also close on Escape, run its default
// button on Enter and give the keyboard back to where it was.
namespace {

using zorv::app::KillSidebarTab;
using zorv::app::KillStudioViewModel;

// Lets the events of what was done arrive; on X11 a window manager answers activations in its own
// time, so there the loop turns a little longer.
void settle() {
    static const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    for (int turn = 0; turn < (onX ? 8 : 3); ++turn) {
        QApplication::processEvents(QEventLoop::AllEvents, onX ? 15 : 0);
        if (onX) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

// A control a user would want to reach: the toolkit's controls and any custom widget that answers
// clicks (those show the pointing hand). The menu bar is reached with Alt, a scroll bar with the
// arrows of what it scrolls; the parts of a combo box, list or field (its clear button) are reached
// through it.
bool isControl(const QWidget& widget) {
    if (qobject_cast<const QScrollBar*>(&widget) != nullptr || qobject_cast<const QMenuBar*>(&widget) != nullptr) {
        return false;
    }
    for (const QWidget* up = widget.parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (qobject_cast<const QComboBox*>(up) != nullptr || qobject_cast<const QAbstractItemView*>(up) != nullptr ||
            qobject_cast<const QMenuBar*>(up) != nullptr || qobject_cast<const QLineEdit*>(up) != nullptr) {
            return false;
        }
    }
    if (qobject_cast<const QAbstractButton*>(&widget) != nullptr ||
        qobject_cast<const QComboBox*>(&widget) != nullptr || qobject_cast<const QLineEdit*>(&widget) != nullptr ||
        qobject_cast<const QAbstractSlider*>(&widget) != nullptr ||
        qobject_cast<const QAbstractItemView*>(&widget) != nullptr ||
        qobject_cast<const QPlainTextEdit*>(&widget) != nullptr || qobject_cast<const QTextEdit*>(&widget) != nullptr) {
        return true;
    }
    return widget.testAttribute(Qt::WA_SetCursor) && widget.cursor().shape() == Qt::PointingHandCursor;
}

// The part of `widget` that shows inside `window`, in the window's coordinates.
QRect shownBox(const QWidget& widget, const QWidget& window) {
    if (!widget.isVisible()) {
        return {};
    }
    QRect box = widget.rect();
    const QWidget* at = &widget;
    while (at != &window && at != nullptr) {
        box.translate(at->pos());
        at = at->parentWidget();
        if (at != nullptr) {
            box &= at->rect();
        }
    }
    return at == &window ? box : QRect();
}

QString describe(const QWidget& widget) {
    QString name = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty()) {
        name += QLatin1Char('#') + widget.objectName();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget); button && !button->text().isEmpty()) {
        name += QStringLiteral(" \"%1\"").arg(button->text());
    }
    if (!widget.accessibleName().isEmpty()) {
        name += QStringLiteral(" [%1]").arg(widget.accessibleName());
    }
    return name;
}

// Whether the widget draws differently with the keyboard on it: its own area and a small margin,
// where a ring would go, compared with and without the focus.
bool focusShows(QWidget& widget, QWidget& window) {
    const QRect box = shownBox(widget, window).adjusted(-3, -3, 3, 3) & window.rect();
    const QImage focused = window.grab(box).toImage();
    widget.clearFocus();
    settle();
    const QImage unfocused = window.grab(box).toImage();
    widget.setFocus(Qt::TabFocusReason);
    settle();
    return focused != unfocused;
}

std::string keyboardPlace() {
    QWidget* focused = QApplication::focusWidget();
    std::string place = focused != nullptr ? describe(*focused).toStdString() : std::string("nowhere");
    if (QWidget* popup = QApplication::activePopupWidget()) {
        place += ", with " + describe(*popup).toStdString() + " open";
    }
    if (QWidget* active = QApplication::activeWindow()) {
        place += ", in " + describe(*active).toStdString();
    }
    return place;
}

// Presses and releases `key` where the keyboard is, as the window system delivers it.
void press(Qt::Key key) {
    QPointer<QWidget> target = QApplication::focusWidget();
    if (target == nullptr) {
        target = QApplication::activeWindow();
    }
    ASSERT_NE(target, nullptr) << "no widget takes the keyboard";
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QWidget* releasedOn = target != nullptr ? target.data() : QApplication::focusWidget();
    if (releasedOn != nullptr) {
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(releasedOn, &up);
    }
    settle();
}

void typeText(const QString& text) {
    for (const QChar character : text) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(QApplication::focusWidget(), &down);
    }
    settle();
}

// The stops are kept by name: a dialog and its widgets are gone once it is answered.
struct Walk {
    std::vector<std::string> stops;
    std::vector<std::string> faults;

    std::string order() const {
        std::string text;
        for (const std::string& stop : stops) {
            text += "\n  " + stop;
        }
        return text;
    }
};

// Tabs once round `window` from where its keyboard is, then looks for the controls no stop reached.
Walk walkByTab(QWidget& window) {
    Walk walk;
    std::set<QWidget*> seen;
    for (int press = 0; press < 400; ++press) {
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(target, &tab);
        settle();
        QWidget* now = QApplication::focusWidget();
        if (now == nullptr || now->window() != &window) {
            walk.faults.emplace_back("Tab leaves the window");
            break;
        }
        if (now == target && press > 0) {
            walk.faults.push_back("Tab stays in " + describe(*now).toStdString());
            break;
        }
        if (!seen.insert(now).second) {
            break; // once round
        }
        walk.stops.push_back(describe(*now).toStdString());
        if (shownBox(*now, window).isEmpty()) {
            walk.faults.push_back("an invisible stop: " + describe(*now).toStdString());
        } else if (!focusShows(*now, window)) {
            walk.faults.push_back("a stop that does not show the focus: " + describe(*now).toStdString());
        }
    }

    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // Below the fold counts too: a scroll area brings what takes the focus into view.
        if (widget->window() != &window || !isControl(*widget) || !widget->isEnabled() || !widget->isVisible() ||
            widget->size().isEmpty()) {
            continue;
        }
        QWidget* stop = widget->focusProxy() != nullptr ? widget->focusProxy() : widget;
        if (seen.count(stop) == 0) {
            walk.faults.push_back("Tab never reaches " + describe(*widget).toStdString());
        }
    }
    return walk;
}

std::string testName(std::string name) {
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

// The studio window on `tab`, shown and active, in English.
std::unique_ptr<QWidget> shownStudioWindow(KillSidebarTab tab) {
    zorv::testing::qtTestApplication();
    zorv::zorvUseSymbolIconTheme();
    zorv::ZorvLanguage::setCurrent(zorv::ZorvLanguage::en);
    auto window = zorv::testing::makeStudioWindowScreen(tab);
    window->show();
    QApplication::setActiveWindow(window.get());
    settle();
    return window;
}

// Puts the keyboard on the first stop of the window (a window just shown may have none yet).
QWidget* keyboardInWindow() {
    if (QApplication::focusWidget() == nullptr) {
        press(Qt::Key_Tab);
    }
    return QApplication::focusWidget();
}

class KeyboardWalk : public testing::TestWithParam<KillSidebarTab> {};

} // namespace

TEST_P(KeyboardWalk, TabReachesEveryControlAndEveryStopShowsTheFocus) {
    auto window = shownStudioWindow(GetParam());
    const Walk walk = walkByTab(*window);
    EXPECT_EQ(walk.faults, std::vector<std::string>{})
        << walk.stops.size() << " stops on " << zorv::app::rawValue(GetParam()) << ", in this order:" << walk.order();
}

INSTANTIATE_TEST_SUITE_P(EveryTab, KeyboardWalk, testing::ValuesIn(zorv::app::allKillSidebarTabs),
                         [](const testing::TestParamInfo<KillSidebarTab>& info) {
                             return testName(std::string(zorv::app::rawValue(info.param)));
                         });

// MARK: sheets and alerts over the studio window

namespace {

struct SheetCase {
    std::string name;
    friend void PrintTo(const SheetCase& sheetCase, std::ostream* out) { *out << sheetCase.name; }
    KillSidebarTab tab;
    // Takes the keyboard to the control the sheet opens from, as a keyboard user does.
    std::function<void(QWidget& window, KillStudioViewModel& viewModel)> reach;
    // Opens the sheet from there with a key; a sheet no control opens (an answer of the system) is
    // opened by setting what it shows.
    std::function<void(KillStudioViewModel& viewModel)> open;
    // Whether the view model still holds what the sheet shows.
    std::function<bool(KillStudioViewModel& viewModel)> isUp;
    // The button Enter runs when the sheet opens.
    QString defaultButton;
};

template <typename Widget = QWidget> Widget& named(QWidget& in, const char* name) {
    auto* found = in.findChild<Widget*>(QString::fromLatin1(name));
    if (found == nullptr) {
        throw std::runtime_error(std::string("no ") + name + " in the window");
    }
    return *found;
}

void keyboardOn(QWidget& widget) {
    widget.setFocus(Qt::TabFocusReason);
    settle();
}

const std::vector<SheetCase>& sheetCases() {
    static const std::vector<SheetCase> cases = {
        {"killConfirmation", KillSidebarTab::apps,
         [](QWidget& window, KillStudioViewModel& viewModel) {
             // With the confirmation asked for in the settings, the second card of the list, chosen with
             // the arrows and killed with Delete.
             zorv::ZorvKillSettings settings = viewModel.settings();
             settings.confirmBeforeKill = true;
             viewModel.saveSettings(settings);
             keyboardOn(named<QAbstractItemView>(window, "processCards"));
             press(Qt::Key_Down);
             ASSERT_TRUE(viewModel.selectedPID().has_value());
         },
         [](KillStudioViewModel&) { press(Qt::Key_Delete); },
         [](KillStudioViewModel& viewModel) { return viewModel.pendingConfirmation().has_value(); }, "cancel"},
        {"administratorOffer", KillSidebarTab::apps, [](QWidget&, KillStudioViewModel&) { keyboardInWindow(); },
         [](KillStudioViewModel& viewModel) {
             // The system refused an act: the offer comes by itself, wherever the keyboard is.
             viewModel.pendingAdminEscalation.set(
                 zorv::app::PendingProcessAction{viewModel.filteredProcesses().front()});
         },
         [](KillStudioViewModel& viewModel) { return viewModel.pendingAdminEscalation().has_value(); }, "cancel"},
        {"startupFileInspector", KillSidebarTab::startup, [](QWidget&, KillStudioViewModel&) { keyboardInWindow(); },
         [](KillStudioViewModel& viewModel) {
             viewModel.inspectedPlistTitle.set("editor \u2014 editor.desktop");
             viewModel.inspectedPlistContent.set("[Desktop Entry]\nType=Application\nExec=editor\n");
         },
         [](KillStudioViewModel& viewModel) { return viewModel.inspectedPlistContent().has_value(); },
         "closePlistInspector"},
        {"crashReport", KillSidebarTab::automationAndAutopsy,
         [](QWidget& window, KillStudioViewModel&) { keyboardOn(named(window, "inspectReport")); },
         [](KillStudioViewModel&) { press(Qt::Key_Space); },
         [](KillStudioViewModel& viewModel) { return viewModel.inspectedCrashContent().has_value(); }, "closeReport"},
    };
    return cases;
}

class SheetKeyboardWalk : public testing::TestWithParam<SheetCase> {};

} // namespace

TEST_P(SheetKeyboardWalk, TabEscapeAndEnterWorkAndTheKeyboardComesBack) {
    const SheetCase& sheetCase = GetParam();
    auto window = shownStudioWindow(sheetCase.tab);
    KillStudioViewModel& viewModel = zorv::testing::studioViewModel(*window);

    sheetCase.reach(*window, viewModel);
    ASSERT_FALSE(HasFatalFailure());
    QPointer<QWidget> opener = QApplication::focusWidget();
    ASSERT_NE(opener, nullptr);
    sheetCase.open(viewModel);
    settle();
    QPointer<QWidget> sheet = QApplication::activeModalWidget();
    ASSERT_NE(sheet, nullptr) << "no sheet opened";
    ASSERT_TRUE(sheetCase.isUp(viewModel));
    EXPECT_EQ(QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->window() : nullptr, sheet.data())
        << "the sheet does not take the keyboard, which is on " << keyboardPlace();

    const Walk walk = walkByTab(*sheet);
    EXPECT_EQ(walk.faults, std::vector<std::string>{}) << walk.stops.size() << " stops, in this order:" << walk.order();

    // Escape from wherever the walk left the keyboard.
    press(Qt::Key_Escape);
    EXPECT_FALSE(sheetCase.isUp(viewModel)) << "Escape does not close the sheet";
    EXPECT_TRUE(sheet == nullptr || !sheet->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), opener.data())
        << "the keyboard does not come back after Escape but is on " << keyboardPlace();

    // Opened again from the same control, Enter runs the default button from where the keyboard starts.
    sheetCase.reach(*window, viewModel);
    opener = QApplication::focusWidget();
    sheetCase.open(viewModel);
    settle();
    sheet = QApplication::activeModalWidget();
    ASSERT_NE(sheet, nullptr) << "the sheet does not open again";
    auto* defaultButton = sheet->findChild<QAbstractButton*>(sheetCase.defaultButton);
    ASSERT_NE(defaultButton, nullptr);
    bool defaultRan = false;
    QObject::connect(defaultButton, &QAbstractButton::clicked, [&defaultRan] { defaultRan = true; });
    press(Qt::Key_Return);
    EXPECT_TRUE(defaultRan) << "Enter on " << keyboardPlace() << " does not run "
                            << sheetCase.defaultButton.toStdString();
    EXPECT_FALSE(sheetCase.isUp(viewModel));
    EXPECT_EQ(QApplication::focusWidget(), opener.data())
        << "the keyboard does not come back after Enter but is on " << keyboardPlace();
}

INSTANTIATE_TEST_SUITE_P(EverySheet, SheetKeyboardWalk, testing::ValuesIn(sheetCases()),
                         [](const testing::TestParamInfo<SheetCase>& info) { return testName(info.param.name); });

// MARK: dialogs that wait for their answer

namespace {

// Answers the next modal dialog once `ready` says it has what it shows: `answer` runs inside the
// dialog's own loop, as a person would answer it.
void whenTheDialogIsReady(const std::function<bool(QWidget&)>& ready, const std::function<void(QWidget&)>& answer) {
    auto* poll = new QTimer(QApplication::instance());
    poll->setInterval(10);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, ready, answer, ticks] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        if (!ready(*dialog)) {
            if (++*ticks < 500) {
                return;
            }
            ADD_FAILURE() << "the dialog is not ready after 5 s; answered as it is";
        }
        poll->stop();
        poll->deleteLater();
        answer(*dialog);
    });
    poll->start();
}

// A file dialog reads its folder in the background; a moment after it shows, it is walked as it is (a
// list still empty must show the keyboard too).
bool shownForAMoment(QWidget& dialog) {
    const int polls = dialog.property("keyboardWalkPolls").toInt() + 1; // one each 10 ms
    dialog.setProperty("keyboardWalkPolls", polls);
    return polls >= 20;
}

struct ModalCase {
    std::string name;
    friend void PrintTo(const ModalCase& modalCase, std::ostream* out) { *out << modalCase.name; }
    // Asks through the app's own code and waits for the answer: whether it came back as the act (a
    // chosen file) rather than cancelled.
    std::function<bool(QWidget& window, const std::filesystem::path& folder)> ask;
    std::function<bool(QWidget& dialog)> ready;
    // Done before Enter is pressed (a file name typed), and whether Enter then acts.
    std::function<void(QWidget& dialog)> beforeEnter;
    bool enterActs;
};

zorv::app::KillStudioDesktop::FileRequest fileRequest(const std::filesystem::path& folder, bool save) {
    zorv::app::KillStudioDesktop::FileRequest request;
    request.title = save ? "Export Kill Log" : "Select Locked File or Folder";
    request.confirmLabel = save ? "Export" : "Scan";
    request.initialFolder = folder;
    request.proposedName = save ? "kill-log.csv" : "";
    request.allowsFolders = !save;
    return request;
}

void typeFileName(QWidget& dialog) {
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    keyboardOn(*field);
    field->selectAll();
    typeText(QStringLiteral("locked.db"));
    // The field offers its completions in a popup, which Escape closes, leaving the dialog open. An
    // offscreen popup cannot grab the keyboard, so the key goes to the popup as a grab would send it;
    // one left open keeps the window below from taking the keyboard back once the dialog closes.
    if (QWidget* completions = QApplication::activePopupWidget()) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(completions, &escape);
        settle();
        ASSERT_TRUE(dialog.isVisible()) << "Escape in the completions closes the dialog";
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

const std::vector<ModalCase>& modalCases() {
    static const std::vector<ModalCase> cases = {
        {"forceKillAppConfirmation",
         [](QWidget&, const std::filesystem::path&) {
             zorv::app::ZorvKillAppSystemHost host(nullptr);
             return host.confirmForceKill({"/usr/share/applications/editor.desktop"}, zorv::ZorvLanguage::en);
         },
         // Ready once it holds the keyboard: on a slow X server it is shown a moment before it is active.
         [](QWidget& dialog) {
             return qobject_cast<QMessageBox*>(&dialog) != nullptr && QApplication::activeWindow() == &dialog &&
                    dialog.isAncestorOf(QApplication::focusWidget());
         },
         [](QWidget&) {}, false},
        {"openPanel",
         [](QWidget& window, const std::filesystem::path& folder) {
             return zorv::app::qtDesktopPanels(&window).chooseOpenLocation(fileRequest(folder, false)).has_value();
         },
         shownForAMoment, typeFileName, true},
        {"savePanel",
         [](QWidget& window, const std::filesystem::path& folder) {
             return zorv::app::qtDesktopPanels(&window).chooseSaveLocation(fileRequest(folder, true)).has_value();
         },
         shownForAMoment, [](QWidget&) {}, true},
    };
    return cases;
}

class ModalKeyboardWalk : public testing::TestWithParam<ModalCase> {};

} // namespace

TEST_P(ModalKeyboardWalk, TabEscapeAndEnterWorkAndTheKeyboardComesBack) {
    const ModalCase& modalCase = GetParam();
    auto window = shownStudioWindow(KillSidebarTab::portsAndLocks);
    zorv::testing::TemporaryFolder folder;
    zorv::testing::writeFile(folder / "locked.db", "data");
    QPointer<QWidget> opener = keyboardInWindow();
    ASSERT_NE(opener, nullptr);

    // Enter first: Qt's file dialog, once walked, may list no folder in a dialog opened after it.
    whenTheDialogIsReady(modalCase.ready, [&](QWidget& dialog) {
        modalCase.beforeEnter(dialog);
        press(Qt::Key_Return);
        if (dialog.isVisible()) {
            ADD_FAILURE() << "Enter leaves the dialog open";
            static_cast<QDialog&>(dialog).reject();
        }
    });
    EXPECT_EQ(modalCase.ask(*window, folder.path()), modalCase.enterActs);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), opener.data())
        << "the keyboard does not come back after Enter but is on " << keyboardPlace();

    Walk walk;
    bool escaped = false;
    whenTheDialogIsReady(modalCase.ready, [&](QWidget& dialog) {
        walk = walkByTab(dialog);
        press(Qt::Key_Escape);
        escaped = true;
    });
    EXPECT_FALSE(modalCase.ask(*window, folder.path())) << "Escape answers with the act";
    EXPECT_TRUE(escaped);
    EXPECT_EQ(walk.faults, std::vector<std::string>{}) << walk.stops.size() << " stops, in this order:" << walk.order();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), opener.data())
        << "the keyboard does not come back after Escape but is on " << keyboardPlace();
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, ModalKeyboardWalk, testing::ValuesIn(modalCases()),
                         [](const testing::TestParamInfo<ModalCase>& info) { return testName(info.param.name); });
