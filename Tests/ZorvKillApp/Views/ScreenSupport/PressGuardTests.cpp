#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/MouseClicks.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zorv {
namespace {

using app::screen::DrawnControl;
using app::screen::PressGuard;
using namespace std::chrono_literals;

// A list of two drawn Kill buttons, one per row, each standing for the process its row shows. A press
// records the process of the row under it.
class TwoRows final : public QWidget {
public:
    static constexpr int rowHeight = 115;

    TwoRows() { setFixedSize(200, 2 * rowHeight); }

    std::vector<DrawnControl> controls() const {
        std::vector<DrawnControl> drawn;
        for (std::size_t row = 0; row < processes.size(); ++row) {
            drawn.push_back({"kill " + processes[row], QRect(0, static_cast<int>(row) * rowHeight, 200, rowHeight)});
        }
        return drawn;
    }

    std::vector<std::string> processes{"alpha", "beta"};
    std::vector<std::string> killed;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        const auto row = static_cast<std::size_t>(event->position().y() / rowHeight);
        if (row < processes.size()) {
            killed.push_back(processes[row]);
        }
    }
};

// A window with a banner slot above the rows, the guard on a virtual clock.
class PressGuardTest : public ::testing::Test {
protected:
    PressGuardTest() {
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        banner = new QWidget(&window);
        banner->setFixedHeight(TwoRows::rowHeight);
        banner->hide();
        column->addWidget(banner);
        rows = new TwoRows;
        column->addWidget(rows);
        column->addStretch(1);
        window.resize(200, 400);
        guard = new PressGuard(window, [this] { return now; });
        guard->watchDrawn(*rows, [this] { return rows->controls(); });
        window.show();
        settle();
    }

    // Lets the screen take in what changed, then waits the settle time out.
    void settle() {
        QApplication::processEvents();
        QApplication::processEvents();
        now += PressGuard::settleTime;
    }

    // The window's point on the second row's button before anything moved.
    QPoint secondRowInWindow() const { return QPoint(100, TwoRows::rowHeight + TwoRows::rowHeight / 2); }

    void clickAt(QPoint inWindow) { testing::mouseClick(rows, rows->mapFrom(&window, inWindow)); }

    QApplication& application = testing::qtTestApplication(); // before any widget
    QWidget window;
    QWidget* banner = nullptr;
    TwoRows* rows = nullptr;
    PressGuard* guard = nullptr;
    std::chrono::steady_clock::time_point now{std::chrono::hours(5)};
};

// Whatever changes under a resting pointer, a press within the settle time does nothing and one after
// it acts on what is drawn there then; the pointer's own arrival on a still screen is no change.
TEST_F(PressGuardTest, APressActsOnlyOnWhatHasStoodUnderThePointerForTheSettleTime) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string actedOnAfter;
    };
    const std::vector<Case> cases{
        {"nothing changed", [] {}, "beta"},
        {"a banner above pushed the rows down", [this] { banner->show(); }, "alpha"},
        {"the rows took each other's processes",
         [this] {
             std::swap(rows->processes[0], rows->processes[1]);
             rows->update();
         },
         "alpha"},
        {"the rows went and came back",
         [this] {
             rows->hide();
             QApplication::processEvents();
             rows->show();
         },
         "beta"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        banner->hide();
        rows->processes = {"alpha", "beta"};
        rows->show();
        rows->update();
        settle();
        rows->killed.clear();

        test.change();
        QApplication::processEvents();
        QApplication::processEvents();
        now += 100ms;
        const bool changed = std::string(test.name) != "nothing changed";
        clickAt(secondRowInWindow());
        EXPECT_EQ(rows->killed.size(), changed ? 0U : 1U);

        now += PressGuard::settleTime;
        rows->killed.clear();
        clickAt(secondRowInWindow());
        EXPECT_EQ(rows->killed, std::vector<std::string>{test.actedOnAfter});
    }
}

// A press that moves onto a still screen acts at once; so does a repaint that only redraws the same
// row in its place (a hover mark, fresh figures).
TEST_F(PressGuardTest, ThePointersArrivalAndARepaintInPlaceAreNoChange) {
    const QPoint firstRow(100, TwoRows::rowHeight / 2);
    QMouseEvent move(QEvent::MouseMove, QPointF(rows->mapFrom(&window, firstRow)), QPointF(), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &move);
    rows->repaint();
    QApplication::processEvents();
    clickAt(firstRow);
    EXPECT_EQ(rows->killed, std::vector<std::string>{"alpha"});
}

// A release that comes with no press (on a menu the press opened) is judged as a press would be, and
// the release of a stopped press goes with it.
TEST_F(PressGuardTest, AStoppedPressTakesItsReleaseAndALonelyReleaseIsJudgedLikeAPress) {
    struct Releases : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::MouseButtonRelease ? 1 : 0;
            return false;
        }
    } releases;
    rows->installEventFilter(&releases);
    delete guard; // a guard made anew filters before `releases`: the last filter installed runs first
    guard = new PressGuard(window, [this] { return now; });
    guard->watchDrawn(*rows, [this] { return rows->controls(); });
    settle();
    const QPoint point = rows->mapFrom(&window, secondRowInWindow());

    banner->show();
    QApplication::processEvents();
    QApplication::processEvents();
    testing::mousePress(rows, point);
    testing::mouseRelease(rows, point);
    EXPECT_TRUE(rows->killed.empty());
    EXPECT_EQ(releases.count, 0);
    testing::mouseRelease(rows, point);
    EXPECT_EQ(releases.count, 0);
    EXPECT_FALSE(guard->wouldAct(*rows, point));

    now += PressGuard::settleTime;
    EXPECT_TRUE(guard->wouldAct(*rows, point));
    testing::mouseRelease(rows, point);
    EXPECT_EQ(releases.count, 1);
}

} // namespace
} // namespace zorv
