/*
 * Runs the restarter against an invented process and an invented clock, so waits of several
 * seconds cost no real time. A scenario describes how the process reacts to signals and what the
 * session does afterwards; the simulation turns that into the callbacks handed to `run` and
 * records the signals and starts it receives. Time moves solely in the sleep callback, while the
 * liveness and successor callbacks read it, so each outcome follows from how long `run` waits
 * between its calls. A table covers the outcomes and their messages, and a second test pins the
 * waiting times.
 */
#include "ZorvKillCore/Services/ShellProcessRestarter.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using namespace std::chrono_literals;

namespace {

// A shell process as the steps see it: how long it takes to end after each signal (none: never), when
// the session starts it again (none: never), and what starting it ourselves gives.
struct Scenario {
    std::string label;
    bool quitRefused = false;
    std::optional<std::chrono::milliseconds> endsAfterQuit;
    std::optional<std::chrono::milliseconds> endsAfterKill;
    std::optional<std::chrono::milliseconds> sessionRestartsAfter;
    std::vector<std::string> commandLine{"/usr/bin/files", "--no-desktop"};
    std::optional<std::string> startError;
    // Expected:
    std::vector<KillAction> acts;
    bool started = false;
    bool succeeded = false;
    std::string message;
};

struct Simulation {
    explicit Simulation(const Scenario& played) : scenario(played) {}

    // Held by reference, so the scenario must outlive the simulation. The simulation in turn must
    // outlive its steps, whose lambdas capture `this`.
    const Scenario& scenario;
    std::chrono::milliseconds now{0};
    // `endsAt` is the end a signal has scheduled; `endedAt` stays empty until `alive` sees the
    // clock reach it.
    std::optional<std::chrono::milliseconds> endsAt;
    std::optional<std::chrono::milliseconds> endedAt;
    std::vector<KillAction> acts;
    std::vector<std::vector<std::string>> starts;

    bool alive() {
        if (endsAt && now >= *endsAt && !endedAt) {
            // Takes the scheduled time, not the time of the look, so the session's delay counts
            // from the real end. An end due at 200 ms with a 1500 ms session delay gives a
            // successor from 1700 ms on, however late the end was noticed.
            endedAt = *endsAt;
        }
        return !endedAt;
    }

    ShellProcessRestarter::Steps steps() {
        ShellProcessRestarter::Steps steps;
        steps.act = [this](KillAction action) {
            acts.push_back(action);
            KillOperationResult result;
            result.action = action;
            if (action == KillAction::gracefulQuit && scenario.quitRefused) {
                result.blockedByProtection = true;
                result.message = "Files is in your Guard List. Remove it from Guard List to quit.";
                return result;
            }
            if (!alive()) {
                result.message = "gone";
                return result;
            }
            const auto delay = action == KillAction::gracefulQuit ? scenario.endsAfterQuit : scenario.endsAfterKill;
            // A later signal can bring the end forward but never push it back. With an end due at
            // 2900 ms, a kill at 1000 ms that takes 10 ms moves it to 1010 ms. Without a delay the
            // process ignores the signal.
            if (delay && (!endsAt || now + *delay < *endsAt)) {
                endsAt = now + *delay;
            }
            // A delivered signal counts as a success even if the process ignores it, so `run` has
            // to learn from `targetAlive` whether it ended.
            result.succeeded = true;
            return result;
        };
        steps.targetAlive = [this] { return alive(); };
        steps.successor = [this]() -> std::optional<std::int32_t> {
            // `alive` has to come first: it fills in `endedAt`, which the last condition
            // dereferences.
            if (alive() || !scenario.sessionRestartsAfter || now < *endedAt + *scenario.sessionRestartsAfter) {
                return std::nullopt;
            }
            return 4711;
        };
        steps.start = [this](const std::vector<std::string>& commandLine) {
            starts.push_back(commandLine);
            return scenario.startError;
        };
        steps.sleep = [this](std::chrono::milliseconds duration) { now += duration; };
        return steps;
    }
};

} // namespace

TEST(ShellProcessRestarter, EndsPolitelyFirstAndSaysHowTheProcessCameBack) {
    using K = KillAction;
    // The values follow the field order of `Scenario`. An empty pair of braces means "never" for a
    // delay, "no error" for the start error and "unreadable" for the command line. In the slow
    // session case the successor would appear at 100 + 6000 = 6100 ms, by which time `run` has
    // already started the process itself.
    const std::vector<Scenario> scenarios{
        {"ends on SIGTERM, the session brings it back",
         false,
         200ms,
         0ms,
         1500ms,
         {"/usr/bin/files"},
         {},
         {K::gracefulQuit},
         false,
         true,
         "Restarted Files — the session started it again (PID 4711)."},
        {"ignores SIGTERM, nobody brings it back",
         false,
         {},
         10ms,
         {},
         {"/usr/bin/files", "--no-desktop"},
         {},
         {K::gracefulQuit, K::forceKill},
         true,
         true,
         "Restarted Files from its command line; the session did not start it again."},
        {"the session is too slow",
         false,
         100ms,
         0ms,
         6000ms,
         {"/usr/bin/files"},
         {},
         {K::gracefulQuit},
         true,
         true,
         "Restarted Files from its command line; the session did not start it again."},
        {"refused by the guard list",
         true,
         0ms,
         0ms,
         {},
         {"/usr/bin/files"},
         {},
         {K::gracefulQuit},
         false,
         false,
         "Files is in your Guard List. Remove it from Guard List to quit."},
        {"cannot be started again",
         false,
         0ms,
         0ms,
         {},
         {"/usr/bin/files"},
         "No such file or directory",
         {K::gracefulQuit},
         true,
         false,
         "Ended Files, but it could not be started again: No such file or directory"},
        {"its command line was unreadable",
         false,
         0ms,
         0ms,
         {},
         {},
         {},
         {K::gracefulQuit},
         false,
         false,
         "Ended Files, but its command line could not be read to start it again."},
        {"never ends",
         false,
         {},
         {},
         {},
         {"/usr/bin/files"},
         {},
         {K::gracefulQuit, K::forceKill},
         false,
         false,
         "Files did not end, so it was not restarted."},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.label);
        Simulation simulation{scenario};
        const auto restart = ShellProcessRestarter::run("Files", scenario.commandLine, simulation.steps(),
                                                        ShellProcessRestarter::Timing{});
        EXPECT_EQ(simulation.acts, scenario.acts);
        ASSERT_EQ(restart.acts.size(), scenario.acts.size());
        EXPECT_EQ(restart.succeeded, scenario.succeeded);
        EXPECT_EQ(restart.message, scenario.message);
        EXPECT_EQ(simulation.starts.size(), scenario.started ? 1u : 0u);
        if (scenario.started) {
            EXPECT_EQ(simulation.starts[0], scenario.commandLine);
        }
    }
}

TEST(ShellProcessRestarter, WaitsTheGracePeriodBeforeTheForceKillAndTheSessionsTimeBeforeStartingIt) {
    Scenario slow;
    slow.endsAfterQuit = 2900ms; // just inside the grace period: no SIGKILL
    slow.sessionRestartsAfter = 3900ms;
    Simulation simulation{slow};
    const auto restart =
        ShellProcessRestarter::run("Files", slow.commandLine, simulation.steps(), ShellProcessRestarter::Timing{});
    EXPECT_EQ(simulation.acts, std::vector<KillAction>{KillAction::gracefulQuit});
    EXPECT_TRUE(simulation.starts.empty());
    EXPECT_TRUE(restart.succeeded);
    // With the quit sent at 0, the process ends at 2900 ms and its successor appears at 2900 +
    // 3900 = 6800 ms. The limit is 7200 ms, so `run` has to notice the successor within 400 ms.
    EXPECT_LT(simulation.now, 3000ms + 4000ms + 200ms);
}
