/*
 * Drives the real ports and locks screen with synthetic mouse, key and drag events and checks what
 * reaches a fake backend. Input goes to the widgets, the view model queues its work on the
 * fixture's executor, and the fake records scans, kills, unlock requests and desktop calls.
 * Nothing queued happens until a test runs or advances that executor, so delays are tested exactly
 * and without real waiting. A typical test builds the model, shows the view, runs the executor
 * until idle so that rows exist, and only then sends input. Tests that press row buttons with the
 * mouse also let the rows settle first.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/KeyTaps.hpp"
#include "ZorvKillApp/Support/MouseClicks.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/DropZoneState.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/FileLockUnlockerPanel.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/ListeningPortsPanel.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/PortsAndLocksView.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"
#include "ZorvKillApp/Views/ScreenSupport/WrappedTextLabel.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace zorv {
namespace {

using app::PortsAndLocksView;

void click(QWidget* target, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    testing::mouseClick(target, QPointF(at), button);
}

// Finds the entry by its exact text and fires the first match without opening the menu. A missing
// title is recorded as a non-fatal failure, so the test goes on and its later checks still report.
void trigger(QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions()) {
        if (action->text() == title) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no menu entry " << title.toStdString();
}

// The caller owns the result and must keep it alive while events use it, because Qt's drag and
// drop events store just a raw pointer to the mime data.
std::unique_ptr<QMimeData> filesData(const std::vector<std::string>& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const auto& path : paths) {
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    }
    data->setUrls(urls);
    return data;
}

// Counts entries equal to the whole call text, so a journal line with anything added to the name
// is not counted.
std::size_t count(const std::vector<std::string>& journal, const std::string& call) {
    return static_cast<std::size_t>(std::count(journal.begin(), journal.end(), call));
}

class PortsAndLocksViewTest : public testing::StudioViewModelFixture {
protected:
    // The application object has to exist before a QWidget is constructed, so it is requested
    // first. The two listeners differ on purpose: node has a path and nginx has none, which
    // changes the length of their menus. Tests tell them apart by pid 100 or 200.
    PortsAndLocksViewTest() {
        zorv::testing::qtTestApplication();
        fake->ports = {{100, "node", "/usr/bin/node", "TCP", 3000, "127.0.0.1", "127.0.0.1:3000", "LISTEN"},
                       {200, "nginx", "", "TCP", 8080, "*", "*:8080", "LISTEN"}};
        fake->actionResult.succeeded = true;
    }

    // Events are processed once so that layout and the first show take effect before geometry is
    // read. The executor is left alone, so a scan started by showing the view is still pending on
    // return, and the caller decides when it completes.
    std::unique_ptr<PortsAndLocksView> show(app::KillStudioViewModel& model, int width = 1020) {
        auto view = std::make_unique<PortsAndLocksView>(model);
        view->resize(width, 700);
        view->show();
        QApplication::processEvents();
        return view;
    }

    // Lets the rows be drawn and stand still for the settle time, as the rows a user presses have.
    void settleRows() {
        QApplication::processEvents();
        QApplication::processEvents();
        // Moves the executor's clock rather than sleeping. The duration comes from PressGuard
        // itself, so the tests keep working if the settle time changes.
        executor.advance(app::screen::PressGuard::settleTime);
    }
};

TEST_F(PortsAndLocksViewTest, TheFirstShowingScansOnceAndFreePortKillsThenRescans) {
    auto& model = make();
    auto view = show(model);
    // Checked before the executor runs: the loading state has to be set as soon as the view is
    // shown, not when the scan returns.
    EXPECT_TRUE(model.isLoadingPorts());
    executor.runUntilIdle();
    EXPECT_EQ(count(fake->journal, "scanListeningPorts"), 1u);
    auto& panel = view->portsPanel();
    ASSERT_EQ(panel.rowsModel().rowCount(), 2);
    EXPECT_EQ(panel.findChild<QLabel*>("portsHeaderTitle")->text(), "Listening Ports (2)");

    // A screen built again over a listed model does not scan.
    view = show(model);
    executor.runUntilIdle();
    EXPECT_EQ(count(fake->journal, "scanListeningPorts"), 1u);

    settleRows();
    // The panel is fetched from the view again because the earlier `panel` reference belonged to
    // the view that the assignment above destroyed. Row 1 is nginx, hence pid 200 below.
    click(view->portsPanel().portList().viewport(), view->portsPanel().freePortButtonRect(1).center());
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::forceKill, 200}}));
    // The fake records the kill but leaves its port list alone, so the test removes the killed
    // listener by hand for the rescan to find it gone.
    fake->ports.pop_back(); // the owner is gone
    // Brackets the delay between the kill and the rescan: after 349 ms there is still one scan,
    // and one more millisecond, 350 in all, brings the second.
    executor.advance(349ms);
    EXPECT_EQ(count(fake->journal, "scanListeningPorts"), 1u);
    executor.advance(1ms);
    executor.runUntilIdle();
    EXPECT_EQ(count(fake->journal, "scanListeningPorts"), 2u);
    EXPECT_EQ(view->portsPanel().rowsModel().rowCount(), 1);
}

// With the ports tab shown, the list follows the app's polling: a new listener appears without the
// rescan button, in place, and the row the keyboard is on stays on its entry; Delete on that row
// frees its port as the row's button does, and the Menu key opens its menu.
TEST_F(PortsAndLocksViewTest, TheListPicksUpANewListenerWithoutRescanAndKeepsTheKeyboardRow) {
    auto& model = make();
    model.selectedTab.set(app::KillSidebarTab::portsAndLocks);
    auto view = show(model);
    executor.runUntilIdle();
    auto& panel = view->portsPanel();
    ASSERT_EQ(panel.rowsModel().rowCount(), 2);
    QListView& list = panel.portList();
    const auto press = [&list](int key) { testing::keyTap(&list, key); };
    // No row is current at first, so the first Down lands on row 0 and the second on row 1.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    ASSERT_EQ(list.currentIndex().row(), 1);
    // Kept as a copy, because the model's rows are about to change. The id is what identifies the
    // entry once its row number has moved.
    const std::string nginx = panel.rowsModel().rowAt(1).id;

    // Inserted at the front so that nginx shifts from row 1 to row 2. A list that merely kept the
    // row number would now be on node, and the Delete below would kill pid 100 instead of 200.
    fake->ports.insert(fake->ports.begin(),
                       ListeningPortEntry{300, "vite", "/usr/bin/vite", "TCP", 5173, "::1", "[::1]:5173", "LISTEN"});
    executor.advance(2500ms);
    executor.runUntilIdle();
    ASSERT_EQ(panel.rowsModel().rowCount(), 3);
    EXPECT_EQ(panel.rowsModel().rowAt(0).portNumber, 5173);
    EXPECT_EQ(panel.findChild<QLabel*>("portsHeaderTitle")->text(), "Listening Ports (3)");
    ASSERT_EQ(list.currentIndex().row(), 2);
    EXPECT_EQ(panel.rowsModel().rowAt(list.currentIndex().row()).id, nginx);

    press(Qt::Key_Delete);
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::forceKill, 200}}));
    press(Qt::Key_Menu);
    // The menu was opened by the list itself, so it is found as the application's active popup. It
    // has to be closed again, since an open popup would keep taking input.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // Three kill entries, the separator and Copy Endpoint. A listener with an executable path,
    // such as node, would have two more.
    EXPECT_EQ(menu->actions().size(), 5);
    menu->close();
}

// A port row is its Free Port button: Enter and Space free the ringed row's port as Delete does, on
// the key's release, and a held key's repeats free nothing more.
TEST_F(PortsAndLocksViewTest, EnterAndSpaceOnARowFreeItsPortOnTheRelease) {
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        // The fake outlives each round of the loop, so the previous key's kill must be cleared or
        // the exact comparison at the end would see two.
        fake->actions.clear();
        auto& model = make();
        model.selectedTab.set(app::KillSidebarTab::portsAndLocks);
        auto view = show(model);
        executor.runUntilIdle();
        QListView& list = view->portsPanel().portList();
        testing::keyTap(&list, Qt::Key_Down);
        testing::keyTap(&list, Qt::Key_Down);
        ASSERT_EQ(list.currentIndex().row(), 1);

        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&list, &press);
        // The last argument marks the event as an auto-repeat, as a held key sends. It comes
        // between press and release, so a list that acted on repeats would fail the empty check or
        // record a second kill.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&list, &repeat);
        executor.runUntilIdle();
        EXPECT_TRUE(fake->actions.empty()) << "nothing on the press";
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(&list, &release);
        executor.runUntilIdle();
        EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::forceKill, 200}}));
        view.reset();
    }
}

// Runs several incomplete gestures on one view, then a complete one. The order matters: each
// gesture starts from whatever press state the one before it left, so a press that was not dropped
// would show up as an unwanted kill.
TEST_F(PortsAndLocksViewTest, FreePortActsOnlyOnAReleaseOverTheButtonItWasPressedOn) {
    auto& model = make();
    auto view = show(model);
    executor.runUntilIdle();
    settleRows();
    auto& panel = view->portsPanel();
    QWidget* viewport = panel.portList().viewport();
    const QPointF first = panel.freePortButtonRect(0).center();
    const QPointF second = panel.freePortButtonRect(1).center();
    testing::mousePress(viewport, first);
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());      // never on the press
    testing::mouseRelease(viewport, second); // over another row's button
    testing::mousePress(viewport, second);
    // Same height as the second row's button but 4 pixels from the left edge, so the release is on
    // the right row and still misses the button.
    testing::mouseRelease(viewport, QPointF(4, second.y())); // off the button
    // The release before this one has already used up the press, so this one must find nothing to
    // complete.
    testing::mouseRelease(viewport, second);                 // no press of its own
    testing::mousePress(viewport, second, Qt::RightButton);
    testing::mouseRelease(viewport, first, Qt::RightButton); // the menu waits for a release on its row too
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
    // Looks for menus under both the viewport and the view, so a menu parented to either would be
    // noticed even if it was not the active popup.
    EXPECT_EQ(viewport->findChildren<QMenu*>().size() + view->findChildren<QMenu*>().size(), 0);

    // A complete click still works, which shows that the refused gestures did not leave the list
    // blocked.
    testing::mouseClick(viewport, second);
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::forceKill, 200}}));
}

// The pointer rests on the second row's button when the first row's port closes: the rows stay where
// they are, the closed one offering nothing to press, until the pointer leaves the list.
TEST_F(PortsAndLocksViewTest, APortThatClosesUnderTheRestingPointerKeepsItsRowAsClosed) {
    auto& model = make();
    model.selectedTab.set(app::KillSidebarTab::portsAndLocks);
    auto view = show(model);
    executor.runUntilIdle();
    QApplication::processEvents();
    auto& panel = view->portsPanel();
    QWidget* viewport = panel.portList().viewport();
    ASSERT_EQ(panel.rowsModel().rowCount(), 2);
    const QPoint firstButton = panel.freePortButtonRect(0).center();
    // Both positions are taken before the port closes. They are compared with, and clicked on,
    // afterwards to show that nothing moved under the pointer.
    const QRect secondButton = panel.freePortButtonRect(1);
    // Sent by hand so that the list believes the pointer is over it, which is what makes it hold
    // its rows; the real cursor position plays no part.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(viewport, &enter);

    fake->ports.erase(fake->ports.begin()); // node's port closes
    executor.advance(2500ms);
    executor.runUntilIdle();
    QApplication::processEvents();
    ASSERT_EQ(panel.rowsModel().rowCount(), 2);
    // The rows and the header now disagree on purpose: two rows are drawn, the closed one on port
    // 3000 among them, while the title counts the one port still open.
    EXPECT_EQ(panel.rowsModel().rowAt(0).portNumber, 3000);
    EXPECT_EQ(panel.freePortButtonRect(1), secondButton);
    EXPECT_TRUE(panel.freePortButtonRect(0).isEmpty());
    // A closed row yields a null menu rather than an empty one, so callers of makeRowMenu must
    // check the result.
    EXPECT_EQ(panel.makeRowMenu(0), nullptr);
    EXPECT_EQ(panel.findChild<QLabel*>("portsHeaderTitle")->text(), "Listening Ports (1)");
    click(viewport, firstButton); // where the closed row's button was
    // Calls the action directly, past the hit test on the button. The refusal therefore has to lie
    // in freePort as well, not just in the empty button rectangle.
    panel.freePort(0);
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
    click(viewport, secondButton.center());
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::forceKill, 200}}));

    // The hold ends when the pointer leaves and the keyboard's ring (which the click put on the row)
    // goes with the focus.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewport, &leave);
    // Leaving is not enough here: the earlier click made the row current, and the keyboard focus
    // holds the rows too. Both have to go before the closed row is removed.
    panel.portList().clearFocus();
    QApplication::processEvents();
    ASSERT_EQ(panel.rowsModel().rowCount(), 1);
    EXPECT_EQ(panel.rowsModel().rowAt(0).portNumber, 8080);
}

TEST_F(PortsAndLocksViewTest, TheFilterNarrowsTheRowsAndTheRowMenuActs) {
    auto& model = make();
    auto view = show(model);
    executor.runUntilIdle();
    auto& panel = view->portsPanel();
    auto* filter = panel.findChild<QLineEdit*>("portFilter");
    filter->setText("NGINX");
    // QLineEdit::setText does not emit textEdited, which is reserved for user edits, so the signal
    // is raised by hand to act as typing.
    emit filter->textEdited(filter->text());
    EXPECT_EQ(model.portSearchQuery(), "NGINX");
    // The upper-case query finds "nginx", so matching ignores case, while the model keeps the
    // query as it was typed.
    ASSERT_EQ(panel.rowsModel().rowCount(), 1);
    EXPECT_EQ(panel.findChild<QLabel*>("portsHeaderTitle")->text(), "Listening Ports (1)");

    // The caller owns the menu returned by makeRowMenu. Row 0 is nginx here because the filter
    // removed node, so indices refer to the filtered rows.
    std::unique_ptr<QMenu> menu(panel.makeRowMenu(0));
    EXPECT_EQ(menu->actions().size(), 5); // three kills, a separator and Copy Endpoint
    trigger(menu.get(), "Kill Full Process Tree");
    trigger(menu.get(), "Copy Endpoint");
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::killTree, 200}}));
    EXPECT_EQ(fake->desktopFake.copied, std::vector<std::string>{"*:8080"});

    filter->setText("nothing");
    emit filter->textEdited(filter->text());
    EXPECT_EQ(panel.findChild<QLabel*>("portsHeaderTitle")->text(), "Listening Ports (0)");
    EXPECT_EQ(panel.findChild<QLabel*>("portsEmptyText")->text(), "No listening ports found");
    // Checks isVisible and not just the text, because a label can hold its text while hidden.
    EXPECT_TRUE(panel.findChild<QLabel*>("portsEmptyText")->isVisible());
}

// The header is one row where the title and a filter showing its whole placeholder fit, else the title
// over the filter; either way the filter reaches the header's right margin, and its placeholder is
// never cut, in either language.
TEST_F(PortsAndLocksViewTest, TheHeaderStacksWhenNarrowAndTheFilterTakesTheRoomForItsPlaceholder) {
    auto& model = make();
    struct Case {
        int width;
        ZorvLanguage language;
        QBoxLayout::Direction direction;
    };
    for (const Case& c :
         {Case{1400, ZorvLanguage::en, QBoxLayout::LeftToRight}, Case{1020, ZorvLanguage::tr, QBoxLayout::LeftToRight},
          Case{680, ZorvLanguage::en, QBoxLayout::TopToBottom}, Case{560, ZorvLanguage::tr, QBoxLayout::TopToBottom}}) {
        SCOPED_TRACE(c.width);
        // One model serves all the cases, so each must set its language, and does so before the
        // view is built and laid out with those texts.
        model.setLanguage(c.language);
        auto view = show(model, c.width);
        app::ListeningPortsPanel& panel = view->portsPanel();
        EXPECT_EQ(panel.findChild<QBoxLayout*>("portsHeaderLayout")->direction(), c.direction);
        auto* filter = panel.findChild<QLineEdit*>("portFilter");
        ASSERT_FALSE(filter->placeholderText().isEmpty());
        // The line edit draws its text 2 points inside its contents on each side.
        EXPECT_GE(filter->contentsRect().width() - 4,
                  filter->fontMetrics().horizontalAdvance(filter->placeholderText()));
        QWidget* group = panel.findChild<QWidget*>("portsSearchAndRefresh");
        // QRect::right() is one less than the first x past the rectangle, and one more pixel is
        // allowed for rounding. In a parent 600 wide, a group ending at the 14 point margin has
        // right() 585, and the bound is 584.
        EXPECT_GE(group->geometry().right(), group->parentWidget()->width() - 14 - 2);
        // The splitter's panels have to keep usable widths in every case, the 560 wide window
        // included, where the stacked header leaves room for both.
        EXPECT_GE(panel.width(), 360);
        EXPECT_GE(view->unlockerPanel().width(), 280);
        EXPECT_LE(view->unlockerPanel().width(), 500);
    }
}

TEST_F(PortsAndLocksViewTest, ADropScansTheFirstItemAndTheZoneFollowsTheDrag) {
    auto& model = make();
    auto view = show(model);
    executor.runUntilIdle();
    QWidget& zone = view->unlockerPanel().dropZone();

    const auto files = filesData({"/tmp/first.db", "/tmp/second.db", "/tmp/third.db"});
    // The drag carries three files to show later that just the first is scanned. The raw pointer
    // from files.get() is shared by three events, so `files` must stay alive until the drop has
    // been handled.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&zone, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view->dropState().isTargeted());
    QDragLeaveEvent leave;
    QApplication::sendEvent(&zone, &leave);
    EXPECT_FALSE(view->dropState().isTargeted());

    // Carries text and no URLs, so the zone must refuse it and must not light up either.
    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent refused(QPoint(20, 20), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&zone, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_FALSE(view->dropState().isTargeted());

    // The first drag ended with its leave event, so a new enter is needed before the drop, in the
    // order Qt delivers them.
    QDragEnterEvent again(QPoint(20, 20), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&zone, &again);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&zone, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(view->dropState().isTargeted());
    executor.runUntilIdle();
    EXPECT_EQ(fake->lockScans, std::vector<std::string>{"/tmp/first.db"});
    EXPECT_EQ(model.inspectedLockPath(), "/tmp/first.db");
    EXPECT_EQ(zone.findChild<QLabel*>("lockDropText")->text(), "/tmp/first.db");
    // isHidden is used for the button because it tells whether the widget itself was hidden,
    // whatever the state of its parents.
    EXPECT_FALSE(zone.findChild<ZorvButton*>("rescanLocks")->isHidden());
}

// A deep path in the drop zone gives way in its middle, so the file's own name stays in sight; the whole
// path shows on hover.
TEST_F(PortsAndLocksViewTest, ADeepPathInTheDropZoneKeepsItsFileNameInSight) {
    auto& model = make();
    // Narrow enough that the long path below cannot fit, which the isShortened check then confirms
    // before the ends of the text are examined.
    auto view = show(model, 700);
    const QString path = QStringLiteral("/srv/data/Finance and Operations/Quarterly Reports 2026/Board Meeting "
                                        "Drafts/Second Reading/cash-flows-final.ods");
    model.scanLocks(path.toStdString());
    executor.runUntilIdle();
    QApplication::processEvents();
    auto* text = view->unlockerPanel().dropZone().findChild<app::WrappedTextLabel*>("lockDropText");
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->isShortened()) << text->text().toStdString();
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("/srv/data"))) << text->text().toStdString();
    EXPECT_TRUE(text->text().endsWith(QStringLiteral("/cash-flows-final.ods"))) << text->text().toStdString();
    EXPECT_TRUE(text->toolTip().contains(path)) << text->toolTip().toStdString();
}

TEST_F(PortsAndLocksViewTest, ChooseScansThePickedPathAndACancelledPanelChangesNothing) {
    auto& model = make();
    auto view = show(model);
    auto* choose = view->unlockerPanel().findChild<ZorvButton*>("chooseLockedFile");
    EXPECT_EQ(choose->symbol(), "folder.badge.questionmark");
    EXPECT_TRUE(view->unlockerPanel().findChild<ZorvButton*>("rescanLocks")->isHidden());

    // The fake has no answer set yet, which stands for a cancelled dialog. The request is still
    // recorded, so its title and folder option can be checked.
    choose->click(); // cancelled
    executor.runUntilIdle();
    EXPECT_TRUE(fake->lockScans.empty());
    EXPECT_EQ(model.inspectedLockPath(), "");
    ASSERT_EQ(fake->desktopFake.openRequests.size(), 1u);
    EXPECT_EQ(fake->desktopFake.openRequests[0].title, "Select Locked File or Folder");
    EXPECT_TRUE(fake->desktopFake.openRequests[0].allowsFolders);

    fake->desktopFake.openAnswer = "/srv/share";
    choose->click();
    executor.runUntilIdle();
    EXPECT_EQ(fake->lockScans, std::vector<std::string>{"/srv/share"});
    // Nothing holds it: the toast says so and no list shows.
    EXPECT_EQ(model.toastMessage(), "No running process is holding a lock on this path.");
    // Finding no holder is a normal result, so the message must not be styled as an error.
    EXPECT_FALSE(model.toastIsError());
    EXPECT_TRUE(view->unlockerPanel().ownerList().isHidden());
}

TEST_F(PortsAndLocksViewTest, UnlockKillsTheOwnerAndRescansThePathShownAtThePress) {
    fake->lockOwners = {{300, "tail", "/usr/bin/tail", "3r", "/srv/a.db"}};
    auto& model = make();
    auto view = show(model);
    model.scanLocks("/srv/a.db");
    executor.runUntilIdle();
    auto& panel = view->unlockerPanel();
    ASSERT_EQ(panel.rowsModel().rowCount(), 1);
    EXPECT_FALSE(panel.ownerList().isHidden());
    EXPECT_EQ(panel.findChild<QLabel*>("lockOwnersHeading")->text(), "Processes Locking This Path (1)");
    settleRows();

    click(panel.ownerList().viewport(), panel.unlockButtonRect(0).center());
    // Queued after the click but before the executor runs, so the inspected path changes while the
    // unlock is pending. The unlock must use the path captured at the press; reading it from the
    // model late would unlock /srv/b.db.
    model.scanLocks("/srv/b.db"); // another path dropped meanwhile
    executor.runUntilIdle();
    // The unlock of the path shown at the press, for the row's holder alone.
    ASSERT_EQ(fake->unlockRequests.size(), 1u);
    EXPECT_EQ(fake->unlockRequests[0].paths, std::vector<std::string>{"/srv/a.db"});
    // `only` limits the unlock to the listed holders. It must be present with exactly the pressed
    // row's process, so that others holding the same path are left alone.
    ASSERT_TRUE(fake->unlockRequests[0].only.has_value());
    ASSERT_EQ(fake->unlockRequests[0].only->size(), 1u);
    EXPECT_EQ(fake->unlockRequests[0].only->front().pid, 300);
    executor.advance(350ms);
    executor.runUntilIdle();
    // The third scan comes 350 ms after the unlock and goes back to /srv/a.db, the path that was
    // unlocked, although /srv/b.db was scanned in between.
    EXPECT_EQ(fake->lockScans, (std::vector<std::string>{"/srv/a.db", "/srv/b.db", "/srv/a.db"}));

    // Row 0 exists again because the fake's lockOwners never changes: every scan, the last one
    // included, reports pid 300.
    std::unique_ptr<QMenu> menu(panel.makeRowMenu(0));
    trigger(menu.get(), "Kill as Admin");
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions.back(), std::make_pair(KillAction::adminForceKill, std::int32_t{300}));
}

} // namespace
} // namespace zorv
