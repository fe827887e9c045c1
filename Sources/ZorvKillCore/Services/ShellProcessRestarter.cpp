/*
 * Restarts a process in stages: it asks the target to quit, forces it if it stays, looks for a
 * successor, and starts the saved command line when none appears. Signals, checks, waits and the
 * start all go through the caller's Steps. A successor is looked for only once the target was seen
 * to be gone. Whichever stage ends the run, the result carries the acts so far and a message.
 */
#include "ZorvKillCore/Services/ShellProcessRestarter.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"

namespace zorv {
namespace {

// Polls `done` until it holds or `limit` has passed; whether it held.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit,
             const ShellProcessRestarter::Steps& steps, std::chrono::milliseconds poll) {
    // Only the requested sleeps are counted, not the time `done` takes. The condition is tested
    // before the limit, so a limit of 3000 ms polled at 100 ms gives up to 30 sleeps and 31 tests,
    // and a zero limit still tests once. `poll` must be positive, or `waited` never grows.
    std::chrono::milliseconds waited{0};
    while (!done()) {
        if (waited >= limit) {
            return false;
        }
        steps.sleep(poll);
        waited += poll;
    }
    return true;
}

ShellProcessRestart finish(ShellProcessRestart restart, bool succeeded, std::string message) {
    restart.succeeded = succeeded;
    restart.message = std::move(message);
    return restart;
}

} // namespace

ShellProcessRestart ShellProcessRestarter::run(const std::string& name, const std::vector<std::string>& commandLine,
                                               const Steps& steps, const Timing& timing) {
    ShellProcessRestart restart;
    const auto quit = steps.act(KillAction::gracefulQuit);
    restart.acts.push_back(quit);
    if (!quit.succeeded) {
        return finish(std::move(restart), false, quit.message);
    }
    const auto ended = [&steps] { return !steps.targetAlive(); };
    if (!waitFor(ended, timing.quitGrace, steps, timing.poll)) {
        const auto kill = steps.act(KillAction::forceKill);
        restart.acts.push_back(kill);
        // A failed kill matters only while the target is alive: it may have ended by itself
        // between the last poll and the signal.
        if (!kill.succeeded && steps.targetAlive()) {
            return finish(std::move(restart), false, kill.message);
        }
        // A sent kill does not mean the process is gone at once, so its end is awaited before
        // anything is started.
        if (!waitFor(ended, timing.killWait, steps, timing.poll)) {
            return finish(std::move(restart), false,
                          zorvText(name + " did not end, so it was not restarted.",
                                   name + " sonlanmadı, bu yüzden yeniden başlatılmadı."));
        }
    }

    std::optional<std::int32_t> successor;
    // The result of the wait is not needed: `successor` stays empty when the time runs out.
    waitFor(
        [&] {
            successor = steps.successor();
            return successor.has_value();
        },
        timing.sessionWait, steps, timing.poll);
    if (successor) {
        const std::string pid = std::to_string(*successor);
        return finish(std::move(restart), true,
                      zorvText("Restarted " + name + " — the session started it again (PID " + pid + ").",
                               name + " yeniden başlatıldı — oturum onu tekrar açtı (PID " + pid + ")."));
    }
    // Checked only now, because a process the session brings back needs no command line.
    if (commandLine.empty()) {
        return finish(std::move(restart), false,
                      zorvText("Ended " + name + ", but its command line could not be read to start it again.",
                               name + " sonlandırıldı, ancak yeniden başlatmak için komut satırı okunamadı."));
    }
    if (auto error = steps.start(commandLine)) {
        return finish(std::move(restart), false,
                      zorvText("Ended " + name + ", but it could not be started again: " + *error,
                               name + " sonlandırıldı, ancak yeniden başlatılamadı: " + *error));
    }
    return finish(std::move(restart), true,
                  zorvText("Restarted " + name + " from its command line; the session did not start it again.",
                           name + " komut satırından yeniden başlatıldı; oturum onu tekrar açmadı."));
}

} // namespace zorv
