#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/MouseClicks.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PaintedCardList.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"

#include <QApplication>
#include <QEventLoop>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QStringListModel>
#include <QTimer>
#include <QToolTip>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace zorv {
namespace {

using testing::mousePress;
using testing::mouseRelease;

// Three rows with one drawn button each, right of x = 200; what the list asked of the screen is kept.
class PaintedCardListTest : public ::testing::Test {
protected:
    PaintedCardListTest() {
        model.setStringList({"alpha", "beta", "gamma"});
        list.setModel(&model);
        list.setUniformItemSizes(true);
        list.resize(300, 200);
        app::screen::PaintedCardActions actions;
        actions.key = [this](int row) { return model.stringList().at(row).toStdString(); };
        actions.buttonAt = [](int, const QPoint& at) { return at.x() > 200 ? 1 : 0; };
        actions.click = [this](int row, int button) { clicks.emplace_back(row, button); };
        actions.menu = [this](int row) {
            auto* menu = new QMenu(&list);
            menu->addAction(model.stringList().at(row));
            return menu;
        };
        actions.tooltip = [](int row, const QPoint& at) { return at.x() > 200 ? "button " + std::to_string(row) : ""; };
        actions.now = [this] { return now; };
        app::screen::CardListKeyActions keys;
        keys.remove = [this](int row) { removed.push_back(row); };
        new app::screen::PaintedCardList(list, std::move(actions), std::move(keys));
        list.show();
        QApplication::processEvents();
        QApplication::processEvents();
        now += app::screen::PressGuard::settleTime; // the rows have stood still since they appeared
    }

    ~PaintedCardListTest() override {
        if (auto* menu = QApplication::activePopupWidget()) {
            menu->close();
        }
        QToolTip::hideText();
    }

    QPoint at(int row, bool onButton) const {
        const QRect rect = list.visualRect(model.index(row));
        return QPoint(onButton ? 250 : 40, rect.center().y());
    }

    QWidget* viewport() { return list.viewport(); }

    QApplication& application = testing::qtTestApplication(); // before any widget
    QStringListModel model;
    QListView list;
    std::vector<std::pair<int, int>> clicks;
    std::vector<int> removed; // the rows Delete acted on
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};

    void key(QEvent::Type type, int key, bool autoRepeat = false) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(&list, &event);
    }
};

TEST_F(PaintedCardListTest, APlainPressSelectsAtOnceAndAButtonActsOnlyOnAReleaseOverIt) {
    mousePress(viewport(), at(1, false));
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(list.currentIndex().row(), 1);
    mouseRelease(viewport(), at(1, false));
    EXPECT_EQ(clicks.size(), 1u);

    mousePress(viewport(), at(2, true));
    EXPECT_EQ(clicks.size(), 1u); // waits for the release
    mouseRelease(viewport(), at(2, true));
    EXPECT_EQ(clicks.back(), std::make_pair(2, 1));
    EXPECT_EQ(list.currentIndex().row(), 2);

    // Released over another row's button, or off the button: nothing.
    mousePress(viewport(), at(0, true));
    mouseRelease(viewport(), at(1, true));
    mousePress(viewport(), at(0, true));
    mouseRelease(viewport(), at(0, false));
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(PaintedCardListTest, TheSecondaryClickAndTheMenuKeysOpenTheRowsMenu) {
    mousePress(viewport(), at(2, false), Qt::RightButton);
    mouseRelease(viewport(), at(2, false), Qt::RightButton);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().front()->text(), "gamma");
    EXPECT_EQ(list.currentIndex().row(), 2);
    menu->close();
    EXPECT_TRUE(clicks.empty());

    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&list, &up);
    QKeyEvent menuKey(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
    QApplication::sendEvent(&list, &menuKey);
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().front()->text(), "beta");
}

// Delete works the row's kill as the drawn button works: on its release over the row it was pressed
// on, and a held key acts once, however long it repeats.
TEST_F(PaintedCardListTest, DeleteActsOnItsReleaseOnTheRowItWasPressedOnAndOnceWhileHeld) {
    list.setCurrentIndex(model.index(1));
    key(QEvent::KeyPress, Qt::Key_Delete);
    EXPECT_TRUE(removed.empty()); // never on the press
    key(QEvent::KeyRelease, Qt::Key_Delete);
    EXPECT_EQ(removed, std::vector<int>{1});

    // The keyboard moved to another row between the press and the release: nothing.
    key(QEvent::KeyPress, Qt::Key_Delete);
    key(QEvent::KeyPress, Qt::Key_Down);
    key(QEvent::KeyRelease, Qt::Key_Delete);
    EXPECT_EQ(removed, std::vector<int>{1});
    // A release whose press never came: nothing.
    key(QEvent::KeyRelease, Qt::Key_Delete);
    EXPECT_EQ(removed, std::vector<int>{1});

    // Held down: the repeats do nothing, the final release acts once.
    ASSERT_EQ(list.currentIndex().row(), 2);
    key(QEvent::KeyPress, Qt::Key_Delete);
    for (int repeat = 0; repeat < 3; ++repeat) {
        key(QEvent::KeyRelease, Qt::Key_Delete, true);
        key(QEvent::KeyPress, Qt::Key_Delete, true);
    }
    key(QEvent::KeyRelease, Qt::Key_Delete);
    EXPECT_EQ(removed, (std::vector<int>{1, 2}));
}

TEST_F(PaintedCardListTest, TooltipsComeFromTheScreenAndHideWhereItHasNone) {
    const auto hover = [this](const QPoint& point) {
        QHelpEvent event(QEvent::ToolTip, point, viewport()->mapToGlobal(point));
        QApplication::sendEvent(viewport(), &event);
    };
    // A tip goes a moment after it is hidden.
    const auto hidden = [] {
        QEventLoop wait;
        QTimer::singleShot(400, &wait, &QEventLoop::quit);
        wait.exec();
        return !QToolTip::isVisible();
    };
    for (const QPoint& elsewhere : {at(1, false), QPoint(40, 190)}) { // the plain area, below the rows
        hover(at(1, true));
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), plainToolTip("button 1"));
        hover(elsewhere);
        EXPECT_TRUE(hidden());
    }
}

} // namespace
} // namespace zorv
