/*
 * Checks two ways in which work started on another thread comes back to the GUI thread: the result
 * of a suite command run on a pool, and a closure posted to a QObject through a mailbox. Both
 * tests destroy something at a chosen moment, the bus while its command runs or the target around
 * the post, and then look at what still arrives. Delivery needs the Qt event loop, which the tests
 * turn themselves through a bounded polling helper.
 */
#include "Support/QtTestApplication.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/Support/RecordingAnnouncements.hpp"
#include "ZorvKit/Support/SuiteDoubles.hpp"
#include "ZorvKit/System/ZorvSuiteCommandBus.hpp"
#include "ZorvKit/UI/ZorvObjectMailbox.hpp"
#include "ZorvKit/UI/ZorvSuiteCommandTask.hpp"
#include "ZorvKit/Utilities/ZorvWorkPool.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace zorv;
using namespace std::chrono_literals;

namespace {

// Runs the Qt event loop until `done` holds, at most five seconds, or for `at least` when given.
template <class Done> bool processEventsUntil(Done done, std::chrono::milliseconds limit = 5s) {
    // The condition is checked before the first turn, so one that already holds returns at once
    // with no event processed.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limit.count()) {
        // The 20 ms cap one turn and are no wait: the call returns once no events are left, so the
        // loop polls.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Asked once more after the loop, so a condition met in the very last turn still counts as a
    // success.
    return done();
}

ZorvSuiteCommandKind aHeadlessKind() {
    for (const auto kind : allSuiteCommandKinds()) {
        if (isHeadlessFeature(kind)) {
            return kind;
        }
    }
    throw std::logic_error("no window-less command kind");
}

} // namespace

TEST(ZorvSuiteCommandTask, ACommandStillRunningWhenItsBusGoesFinishesOnItsOwnCopyAndReportsOnTheGuiThread) {
    auto& application = zorv::testing::qtTestApplication();
    zorv::testing::TemporaryFolder root;
    zorv::testing::RecordingAnnouncements announcements;
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The handler stands in for a tool that hangs until told to finish. It copies the shared
    // future but refers to `entered`, which must therefore outlive the run.
    auto bus = std::make_unique<ZorvSuiteCommandBus>(
        root.path(), std::make_shared<zorv::testing::FakeSuiteAppEnvironment>(), announcements,
        [&entered, released](const ZorvSuiteCommandEnvelope&, const std::vector<std::string>&, double) {
            // A promise can be set only once, so a second run of the handler would throw here.
            entered.set_value();
            released.wait();
            return std::optional<ZorvSuiteCommandResult>(
                ZorvSuiteCommandResult{true, 0, "freed", {}, ZorvSuiteCommandTransport::unavailable(), "done"});
        });
    ZorvWorkPool pool(2);
    std::optional<ZorvSuiteCommandResult> delivered;
    QThread* deliveredOn = nullptr;
    runSuiteCommandInBackground(*bus, pool, aHeadlessKind(), ZorvSuiteApp::zorvKill, ZorvSuiteApp::zorvRAM,
                                [&](const ZorvSuiteCommandResult& result) {
                                    delivered = result;
                                    deliveredOn = QThread::currentThread();
                                });
    // Without this wait the bus could be destroyed before the worker reaches the handler, and the
    // test would no longer cover a running command.
    ASSERT_EQ(entered.get_future().wait_for(5s), std::future_status::ready);
    bus.reset(); // the view's bus goes while the tool still runs
    // Released only after the reset, so the result is produced when the bus object no longer
    // exists.
    release.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return delivered.has_value(); }));
    EXPECT_TRUE(delivered->succeeded);
    EXPECT_EQ(delivered->stdout, "freed");
    EXPECT_EQ(deliveredOn, application.thread());
}

TEST(ZorvObjectMailbox, WorkFromAnotherThreadRunsOnTheTargetsThreadOnlyWhileTheTargetLives) {
    auto& application = zorv::testing::qtTestApplication();
    struct Case {
        const char* what;
        bool destroyBeforeDelivery; // the target goes between the post and the event loop's turn
        bool destroyBeforePost;     // the target is gone before the post
        bool runs;
    };
    const Case cases[] = {
        {"a living target", false, false, true},
        {"a target gone with the work on its way", true, false, false},
        {"a target already gone", false, true, false},
    };
    for (const auto& c : cases) {
        auto target = std::make_unique<QObject>();
        // Built while the target still lives, since one case destroys the target before anything
        // is posted.
        const ZorvObjectMailbox mailbox(target.get());
        if (c.destroyBeforePost) {
            target.reset();
        }
        std::atomic<bool> ran{false};
        QThread* ranOn = nullptr;
        bool posted = false;
        std::thread poster([&] {
            posted = mailbox.post([&] {
                ran = true;
                ranOn = QThread::currentThread();
            });
        });
        // The join orders the plain write to `posted` before the read below. The event loop has
        // not turned since the post, so the work cannot have run properly yet.
        poster.join();
        // The answer speaks for the moment of the post: it is true even when the target dies
        // before delivery.
        EXPECT_EQ(posted, !c.destroyBeforePost) << c.what;
        EXPECT_FALSE(ran.load()) << c.what << ": the work ran inside the post";
        if (c.destroyBeforeDelivery) {
            target.reset();
        }
        // Work that must not run gives nothing to wait for, so those cases get 100 ms of event
        // turns before the check.
        processEventsUntil([&] { return ran.load(); }, c.runs ? 5000ms : 100ms);
        EXPECT_EQ(ran.load(), c.runs) << c.what;
        if (c.runs) {
            EXPECT_EQ(ranOn, application.thread()) << c.what;
        }
    }
}
