// The crosshair on a real X server: a virtual display of this test program's own, Qt drawing on it, the
// real services, and a window of a child process the test started.
#include "Support/ProcessTreeSupport.hpp"
#include "Support/QtTestApplication.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/XvfbServer.hpp"
#include "ZorvKillApp/Services/KillStudioSystemServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/Support/VirtualDisplay.hpp"
#include "ZorvKillApp/Support/XTestClient.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/Crosshair/CrosshairCanvasView.hpp"
#include "ZorvKillApp/Views/Crosshair/CrosshairWindowFinder.hpp"
#include "ZorvKillApp/Views/Instruments/KillStudioWindowInstruments.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using zorv::app::CrosshairCanvasView;
using zorv::app::KillStudioViewModel;
using zorv::app::KillStudioWindowInstruments;

namespace zorv {
namespace {

using testing::onVirtualDisplay;

// Runs Qt's loop (which also serves the hot keys' GLib sources) until `done` or ten seconds.
bool runLoopUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

std::vector<CrosshairCanvasView*> visibleCanvases() {
    std::vector<CrosshairCanvasView*> out;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* canvas = qobject_cast<CrosshairCanvasView*>(widget); canvas != nullptr && canvas->isVisible()) {
            out.push_back(canvas);
        }
    }
    return out;
}

bool gone(std::int32_t pid) {
    const char state = testing::processStateLetter(pid);
    return state == '\0' || state == 'Z';
}

// Counts the crosshair's chord wherever it reaches a widget of the app: while the crosshair holds the
// keyboard the X server hands it there instead of to the global grab.
class ChordCounter final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            count += key->key() == Qt::Key_X && key->modifiers().testFlags(Qt::AltModifier | Qt::MetaModifier) ? 1 : 0;
        }
        return QObject::eventFilter(watched, event);
    }
};

class CrosshairOnXDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onVirtualDisplay()) {
            GTEST_SKIP() << "runs on a virtual X display of its own (ZORV_TEST_X_DISPLAY)";
        }
        input = std::make_unique<testing::XTestClient>();
        ASSERT_TRUE(input->hasTestExtension());
        holder = started.start(ZORV_X_WINDOW_HOLDER, {"120", "100", "240", "160", "Holder window"});
        const auto finder = app::systemCrosshairWindowFinder();
        ASSERT_TRUE(runLoopUntil([&] {
            const auto found = finder(windowCentre);
            return found && found->window.ownerPID == holder;
        })) << "the helper's window never appeared";
        // Made on the display: the services take the global hot keys there.
        services = std::make_shared<app::KillStudioSystemServices>(
            std::make_shared<ResourceUsageHistoryStore>(folder / "usage.json"));
        model = std::make_unique<KillStudioViewModel>(store, services, executor);
        model->setInstruments(std::make_shared<KillStudioWindowInstruments>(*model));
        executor.runUntilIdle();
        QObject::connect(model.get(), &KillStudioViewModel::crosshairToggleRequested, [this] { ++hotKeyPresses; });
    }

    // Option-command-X: Alt and Super with X on this system.
    void pressCrosshairHotKey() { input->type({0xffeb, 0xffe9, 'x'}); }

    // Waits until the crosshair is up and outlines the helper's window.
    bool crosshairOnHolder() {
        return runLoopUntil([&] {
            const auto canvases = visibleCanvases();
            return model->isCrosshairActive() && !canvases.empty() && canvases[0]->target() &&
                   canvases[0]->target()->ownerPID == holder;
        });
    }

    const QPoint windowCentre{240, 180};
    testing::TemporaryFolder folder;
    testing::StartedProcesses started;
    std::unique_ptr<testing::XTestClient> input;
    std::int32_t holder = 0;
    std::shared_ptr<KillHistoryAndGuardStore> store = std::make_shared<KillHistoryAndGuardStore>(folder / "state.json");
    std::shared_ptr<app::KillStudioSystemServices> services;
    testing::ManualAppExecutor executor;
    std::unique_ptr<KillStudioViewModel> model;
    int hotKeyPresses = 0;
};

} // namespace

TEST_F(CrosshairOnXDisplay, AClickKillsTheOwnerOfTheWindowUnderThePointer) {
    input->movePointer(static_cast<std::int16_t>(windowCentre.x()), static_cast<std::int16_t>(windowCentre.y()));
    pressCrosshairHotKey();
    ASSERT_TRUE(crosshairOnHolder());
    // The crosshair holds the pointer and the keyboard, with the cross cursor.
    EXPECT_FALSE(input->canGrabPointer());
    EXPECT_FALSE(input->canGrabKeyboard());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);

    input->click(1);
    ASSERT_TRUE(runLoopUntil([&] { return !model->isCrosshairActive(); }));
    EXPECT_TRUE(visibleCanvases().empty());
    executor.runUntilIdle(); // the kill, on the virtual clock's pools
    EXPECT_TRUE(runLoopUntil([&] { return gone(holder); })) << "the window's owner is still running";
    ASSERT_FALSE(model->logs().empty());
    EXPECT_EQ(model->logs().front().pid, holder);
    EXPECT_EQ(model->logs().front().action, KillAction::forceKill);
    EXPECT_TRUE(input->canGrabPointer());
    EXPECT_TRUE(input->canGrabKeyboard());
}

TEST_F(CrosshairOnXDisplay, EscapeGivesEverythingBackAndKillsNothing) {
    input->movePointer(static_cast<std::int16_t>(windowCentre.x()), static_cast<std::int16_t>(windowCentre.y()));
    pressCrosshairHotKey();
    ASSERT_TRUE(crosshairOnHolder());

    input->type({0xff1b});
    ASSERT_TRUE(runLoopUntil([&] { return !model->isCrosshairActive(); }));
    EXPECT_TRUE(visibleCanvases().empty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(input->canGrabPointer());
    EXPECT_TRUE(input->canGrabKeyboard());
    executor.runUntilIdle();
    EXPECT_FALSE(gone(holder));
    EXPECT_TRUE(model->logs().empty());
}

TEST_F(CrosshairOnXDisplay, TheHotKeyTogglesTheCrosshairButNotTwiceInAQuarterSecond) {
    input->movePointer(10, 10); // over no window: the crosshair has nothing to outline
    pressCrosshairHotKey();
    ASSERT_TRUE(runLoopUntil([&] { return model->isCrosshairActive() && !visibleCanvases().empty(); }));

    EXPECT_EQ(hotKeyPresses, 1);
    ChordCounter chords;
    qApp->installEventFilter(&chords);

    // A second press at the same moment of the view model's clock is dropped.
    pressCrosshairHotKey();
    ASSERT_TRUE(runLoopUntil([&] { return chords.count == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->isCrosshairActive());

    executor.advance(300ms);
    pressCrosshairHotKey();
    ASSERT_TRUE(runLoopUntil([&] { return chords.count == 2 && !model->isCrosshairActive(); }));
    qApp->removeEventFilter(&chords);
    EXPECT_TRUE(runLoopUntil([] { return visibleCanvases().empty(); }));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(input->canGrabPointer());
}

} // namespace zorv
