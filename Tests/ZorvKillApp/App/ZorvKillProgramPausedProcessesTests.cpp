/*
 * Runs the app binary three times against one background window client and judges each run by the
 * client's process state and by the record of paused processes on disk. The first run ends on
 * SIGTERM and must continue the client itself. The second is killed with SIGKILL, so the client
 * stays stopped and its record stays on file. The third starts with the rule removed, so only that
 * record can lead it to continue the client. The X server must be up before either child starts,
 * since both find it through the environment they inherit.
 */
#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/XvfbServer.hpp"
#include "ZorvKillApp/Services/PausedProcessLedger.hpp"
#include "ZorvKillCore/Services/KillHistoryAndGuardStore.hpp"
#include "ZorvKit/System/ZorvSuiteTelemetryBus.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

// The program itself pauses a background app of the test's own through its auto-freeze rule, and
// never leaves it stopped: not when it is told to end, and not after it was killed outright.
namespace {

using namespace std::chrono_literals;
using zorv::testing::processStateLetter;
using zorv::testing::TemporaryFolder;
using zorv::testing::waitUntil;

// Goes into both the window's WM_CLASS and the desktop entry's StartupWMClass; the two must agree
// for the window to be matched to the entry.
constexpr const char* probeClass = "ZorvFreezeProbe";
// Both the desktop entry's file name and the identifier stored in the auto-freeze rule, so the
// rule names this very app.
constexpr const char* probeEntryID = "zorvfreezeprobe.desktop";

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// A child with one window, listed in the root's client list as a window manager would list it, so the
// desktop counts it as a running app; it sleeps until killed.
class BackgroundApp {
public:
    // Returns only once the window is listed: the child writes one byte when it is done and the
    // parent blocks reading it. The parent closes its own write end first, so a child that exits
    // early gives end of file instead of a hang.
    BackgroundApp() {
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            run(ready[1]);
        }
        ::close(ready[1]);
        char byte = 0;
        if (::read(ready[0], &byte, 1) != 1) {
            ADD_FAILURE() << "the window client did not start";
        }
        ::close(ready[0]);
    }
    ~BackgroundApp() {
        // SIGKILL also ends a stopped process, so a probe still paused is cleaned up. The guard
        // matters because kill with a pid of -1 would signal every process the test may reach.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    BackgroundApp(const BackgroundApp&) = delete;
    BackgroundApp& operator=(const BackgroundApp&) = delete;

    pid_t pid() const { return pid_; }

private:
    [[noreturn]] static void run(int readyFd) {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            ::_exit(1);
        }
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 40, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        uint32_t pid = static_cast<uint32_t>(::getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        // WM_CLASS holds two null-terminated strings, instance then class: 15 + 1 + 15 + 1 = 32
        // bytes here. The length is passed explicitly because strlen would stop at the first null.
        const std::string classText = std::string("zorvfreezeprobe") + '\0' + probeClass + '\0';
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(classText.size()), classText.data());
        xcb_map_window(c, window);
        xcb_change_property(c, XCB_PROP_MODE_APPEND, screen->root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32, 1,
                            &window);
        // The server handles a connection's requests in order, so waiting for this unused reply
        // proves the window and its properties are in place before the ready byte is sent.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        if (::write(readyFd, "!", 1) != 1) {
            ::_exit(1);
        }
        ::close(readyFd);
        // Staying here keeps the connection open, since the server destroys the window when it
        // closes, and gives the process the sleeping state the test reads as running.
        while (true) {
            ::pause();
        }
    }

    pid_t pid_ = -1;
};

// The app, drawing offscreen while its desktop code talks to the test's X server.
class App {
public:
    explicit App(const std::filesystem::path& errors) {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::string_view(*entry).rfind("QT_QPA_PLATFORM=", 0) != 0) {
                environment.emplace_back(*entry);
            }
        }
        environment.emplace_back("QT_QPA_PLATFORM=offscreen");
        std::vector<char*> envp;
        // The pointers are taken after the last string is added; a later addition could move the
        // strings and leave them dangling.
        for (auto& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        char name[] = "ZorvKill";
        char* argv[] = {name, nullptr};
        pid_ = ::fork();
        if (pid_ == 0) {
            int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, STDERR_FILENO);
            int devNull = ::open("/dev/null", O_RDWR);
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(devNull, STDOUT_FILENO);
            ::execve(ZORVKILL_APP_BINARY, argv, envp.data());
            ::_exit(127);
        }
    }
    ~App() {
        // A stored status means the child is already reaped and its pid may belong to another
        // process by now.
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    void signal(int number) { ::kill(pid_, number); }

    // Its first refresh has published the live status: it is running its event loop, so its signal
    // handlers are in place.
    bool waitUntilRunning() {
        return waitUntil(
            [&] {
                auto live = zorv::ZorvSuiteTelemetryBus::shared().readKillStatus(std::chrono::system_clock::now(), 18);
                // The sender check rejects a status published by another run, such as the two
                // before it.
                return live && live->senderPID == pid_;
            },
            20s);
    }

    // Gives the exit code, or 128 plus the signal number: 137 for SIGKILL (9). None means it is
    // still running at the limit. The status is kept, so a later call still returns it after the
    // child is reaped.
    std::optional<int> waitForExit(std::chrono::milliseconds limit) {
        waitUntil(
            [&] {
                int status = 0;
                if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                }
                return status_.has_value();
            },
            limit);
        return status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Reads the file anew on each call, so it shows what a run left behind even after that run is
// dead; an unreadable file counts as empty text.
std::vector<zorv::app::PausedProcessLedger::Entry> pausedOnFile() {
    const auto text = zorv::platform::files::read(zorv::app::PausedProcessLedger::defaultFolder() /
                                                  std::string(zorv::app::PausedProcessLedger::fileName));
    return zorv::app::PausedProcessLedger::decode(text.value_or(""));
}

} // namespace

TEST(ZorvKillProgram, AnAppItPausedRunsAgainAfterATermSignalAndAfterAKillAtTheNextStart) {
    if (std::getenv("ZORV_TEST_PRIVATE_BUS") != nullptr) {
        GTEST_SKIP() << "runs only without a bus";
    }
    zorv::testing::XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    zorv::testing::writeFile(zorv::platform::paths::applicationSupport() / "applications" / probeEntryID,
                             std::string("[Desktop Entry]\nType=Application\nName=Freeze Probe\nExec=true\n"
                                         "StartupWMClass=") +
                                 probeClass + "\n");
    BackgroundApp probe;
    ASSERT_TRUE(zorv::testing::waitUntilAsleep(probe.pid()));
    zorv::ZorvUUID ruleID = zorv::ZorvUUID::random();
    {
        // The store lives only in this block, so the rule and delay are set before the app starts
        // and the test holds no store while it runs.
        zorv::KillHistoryAndGuardStore store;
        store.addOrToggleAutoFreezeRule({ruleID, "Freeze Probe", std::string(probeEntryID), "Freeze Probe", true});
        zorv::ZorvKillSettings settings = store.snapshot().settings;
        settings.autoFreezeDelaySeconds = 2;
        store.updateSettings(settings);
    }
    TemporaryFolder folder;
    // 'T' is a process stopped by a signal, 'S' one sleeping in a system call, as the probe is
    // inside pause().
    const auto paused = [&] { return processStateLetter(probe.pid()) == 'T'; };
    const auto running = [&] { return processStateLetter(probe.pid()) == 'S'; };

    {
        App app(folder / "first.err");
        ASSERT_TRUE(waitUntil(paused, 20s)) << zorv::platform::files::read(folder / "first.err").value_or("");
        ASSERT_EQ(pausedOnFile().size(), 1u);
        EXPECT_EQ(pausedOnFile()[0].pid, probe.pid());
        app.signal(SIGTERM);
        // Zero means the app handled the signal and left in order; death by an unhandled SIGTERM
        // (15) would read as 143.
        EXPECT_EQ(app.waitForExit(10s), 0);
        EXPECT_TRUE(waitUntil(running));
        EXPECT_TRUE(pausedOnFile().empty());
    }
    {
        App app(folder / "second.err");
        ASSERT_TRUE(waitUntil(paused, 20s)) << zorv::platform::files::read(folder / "second.err").value_or("");
        app.signal(SIGKILL);
        EXPECT_EQ(app.waitForExit(10s), 128 + SIGKILL);
        EXPECT_TRUE(paused()); // nobody was left to continue it
        EXPECT_EQ(pausedOnFile().size(), 1u);
    }
    {
        // Without the rule, the next start has no reason to pause it again: only the record does.
        zorv::KillHistoryAndGuardStore store;
        store.removeAutoFreezeRule(ruleID);
    }
    {
        App app(folder / "third.err");
        EXPECT_TRUE(waitUntil(running, 20s)) << zorv::platform::files::read(folder / "third.err").value_or("");
        // The probe may run again before the app's signal handlers are in place, and a SIGTERM
        // that early would end the app with 143 instead of 0.
        ASSERT_TRUE(app.waitUntilRunning());
        app.signal(SIGTERM);
        EXPECT_EQ(app.waitForExit(10s), 0);
        EXPECT_TRUE(pausedOnFile().empty());
    }
}
